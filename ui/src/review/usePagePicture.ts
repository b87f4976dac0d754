// The picture shown beside the text: the page's full source image when the batch's source folder
// has it, else the page's thumbnail (a small copy of the image that was sent), else none. A load
// for a page the editor has left is dropped. Also the line polygons over whichever picture it is.

import { useCallback, useEffect, useState } from "react";

import { editorCommands } from "./editorCommands";
import type { LineBoxRecord, OverlayLine, PageRecord, ShownPicture } from "./types";

export interface PagePicture {
  url: string | null;
  kind: ShownPicture | null;
  loading: boolean;
  reload: () => void;
}

export function usePagePicture(batchId: string | null, page: PageRecord | null): PagePicture {
  const [source, setSource] = useState<string | null>(null);
  const [loading, setLoading] = useState(false);
  const [attempt, setAttempt] = useState(0);
  const pageId = page?.fileId ?? null;

  useEffect(() => {
    setSource(null);
    if (!batchId || !pageId || !page?.sourceFileName) return;
    let current = true;
    setLoading(true);
    editorCommands
      .sourceImage(batchId, pageId)
      .then((url) => current && setSource(url))
      .catch((error) => current && console.error("Failed to load source image:", error))
      .finally(() => current && setLoading(false));
    return () => {
      current = false;
    };
  }, [batchId, pageId, attempt]);

  const reload = useCallback(() => setAttempt((n) => n + 1), []);
  if (source) return { url: source, kind: "source", loading, reload };
  if (page?.thumbnail) return { url: page.thumbnail, kind: "sent", loading, reload };
  return { url: null, kind: null, loading, reload };
}

const OVERLAY_DELAY_MS = 120;

/** One entry per non-empty line, with corner points in the picture's pixels where it has a box. */
export function useOverlay(
  text: string,
  positions: LineBoxRecord | null,
  kind: ShownPicture | null,
  size: { width: number; height: number } | null,
): OverlayLine[] {
  const [lines, setLines] = useState<OverlayLine[]>([]);
  useEffect(() => {
    if (!positions || !kind || !size) {
      setLines([]);
      return;
    }
    let current = true;
    const timer = window.setTimeout(() => {
      editorCommands
        .overlay(text, positions, kind, size.width, size.height)
        .then((found) => current && setLines(found))
        .catch(() => current && setLines([]));
    }, OVERLAY_DELAY_MS);
    return () => {
      current = false;
      window.clearTimeout(timer);
    };
  }, [text, positions, kind, size?.width, size?.height]);
  return lines;
}
