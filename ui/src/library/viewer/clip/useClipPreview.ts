// The preview of the composed clip, made by the host (the same composition "Save PNG" saves)
// and shown from the application's scheme. It is made again a moment after the regions, the
// caption or the rotation change, never while the rotation slider is held.

import { useEffect, useState } from "react";

import { invoke } from "../../../bootstrap/bridge";
import type { ClipRegion } from "./clipRules";

const SETTLE_MS = 400;

export interface ClipPreview {
  url: string | null;
  width: number;
  height: number;
  building: boolean;
  error: string | null;
}

export interface ClipArgs {
  id: string;
  relativePath: string;
  pageNumber: number;
  regions: ClipRegion[];
  caption: string;
  rotation: number;
}

export const clipRequest = (args: ClipArgs) => ({
  id: args.id,
  relativePath: args.relativePath,
  pageNumber: args.pageNumber,
  regions: args.regions.map(({ x, y, width, height, isHeader }) => ({ x, y, width, height, isHeader: isHeader === true })),
  caption: args.caption,
  rotation: args.rotation,
});

export function useClipPreview(args: ClipArgs, holding: boolean): ClipPreview {
  const [preview, setPreview] = useState<ClipPreview>({ url: null, width: 0, height: 0, building: false, error: null });
  const key = JSON.stringify(clipRequest(args));
  useEffect(() => {
    if (holding) return;
    if (args.regions.length === 0) {
      setPreview({ url: null, width: 0, height: 0, building: false, error: null });
      return;
    }
    let live = true;
    const timer = setTimeout(() => {
      setPreview((shown) => ({ ...shown, building: true }));
      invoke("library_clip_preview", clipRequest(args))
        .then((made) => {
          if (!live) return;
          const url = `quillmark://library-page/clip-preview?window=${encodeURIComponent(made.window)}&token=${made.token}`;
          setPreview({ url, width: made.width, height: made.height, building: false, error: null });
        })
        .catch((error: unknown) => live && setPreview((shown) => ({ ...shown, building: false, error: error instanceof Error ? error.message : String(error) })));
    }, SETTLE_MS);
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, [key, holding]);
  return preview;
}
