// The picture the Prepare Images screen shows for one file: the file itself (with a display
// filter) or the core's processed preview, recomputed 50 ms after the last change and cached
// per file with a fingerprint of the edits.

import { useEffect, useRef, useState } from "react";

import { invoke } from "../bootstrap/bridge";
import type { QueueFile } from "../state/types";
import { cropFrame } from "./displayFilter";
import { editsFingerprint, needsProcessedPreview } from "./prepareRules";
import { neutralEdits, type ImageEdits } from "./types";

const PREVIEW_DEBOUNCE_MS = 50;

const originals = new Map<string, string>();
const processed = new Map<string, { fingerprint: string; url: string }>();

export interface PreviewPicture {
  url: string | null;
  processed: boolean;
  loading: boolean;
  error?: string;
}

/** Stores a processed preview made elsewhere (Smart Adjust All warms the cache). */
export function cachePreview(fileId: string, edits: ImageEdits, url: string): void {
  processed.set(`${fileId}|view`, { fingerprint: editsFingerprint(edits), url });
}

export async function fetchPreview(file: QueueFile, edits: ImageEdits, frame = false): Promise<string> {
  return invoke("image_preview", { path: file.path, edits, cropFrame: frame });
}

async function fetchOriginal(file: QueueFile): Promise<string> {
  const cached = originals.get(file.id);
  if (cached) return cached;
  const url = await invoke("image_load", { path: file.path });
  originals.set(file.id, url);
  return url;
}

export function usePreviewPicture(file: QueueFile | undefined, cropMode: boolean): PreviewPicture {
  const edits = file?.edits ?? neutralEdits;
  const shown = cropMode ? cropFrame(edits) : edits;
  const wantsProcessed = needsProcessedPreview(shown);
  const cacheKey = `${file?.id}|${cropMode ? "frame" : "view"}`;
  const fingerprint = editsFingerprint(shown);
  const [picture, setPicture] = useState<PreviewPicture>({ url: null, processed: false, loading: true });
  const request = useRef(0);

  // Another file never shows the previous file's picture, also when its own fails to load.
  useEffect(() => setPicture({ url: null, processed: false, loading: true }), [file?.id]);

  useEffect(() => {
    if (!file) return;
    const ticket = ++request.current;
    const settle = (url: string | null, isProcessed: boolean) => {
      if (ticket === request.current) setPicture({ url, processed: isProcessed, loading: false });
    };
    // A failed preview leaves the edits as they are; an image that cannot be shown says why.
    const fail = (error: unknown) => {
      console.error("[Prepare Images] preview failed:", error);
      const message = error instanceof Error ? error.message : String(error);
      if (ticket === request.current) setPicture({ url: null, processed: false, loading: false, error: message });
    };
    if (!wantsProcessed) {
      if (!originals.has(file.id)) setPicture((previous) => ({ ...previous, loading: true }));
      fetchOriginal(file).then((url) => settle(url, false), fail);
      return;
    }
    const cached = processed.get(cacheKey);
    if (cached?.fingerprint === fingerprint) {
      settle(cached.url, true);
      return;
    }
    setPicture((previous) => ({ ...previous, loading: true }));
    const timer = window.setTimeout(() => {
      fetchPreview(file, shown, cropMode).then((url) => {
        processed.set(cacheKey, { fingerprint, url });
        settle(url, true);
      }, fail);
    }, PREVIEW_DEBOUNCE_MS);
    return () => window.clearTimeout(timer);
    // `shown` is described by its fingerprint.
  }, [file?.id, file?.path, wantsProcessed, cacheKey, fingerprint, cropMode]);

  return picture;
}
