// The document the viewer shows and its current page: opened through the host (library, grant,
// file and fresh page text checked there), the first page chosen from the remembered page, a
// transcription export moved to its scan page, and every page change remembered.

import { useCallback, useEffect, useRef, useState } from "react";

import { invoke } from "../../bootstrap/bridge";
import { appStore, useAppState } from "../../state/store";
import type { ViewerDocument, ViewerTarget } from "./types";
import { rememberedPageOf } from "./navigation";
import { clampPage, firstPage, rememberedKey } from "./viewerRules";

export interface ViewerState {
  document: ViewerDocument | null;
  error: string | null;
  page: number;
  setPage: (page: number) => void;
  /** Reads the document again (its clean-ups or the PDF changed). */
  refresh: () => void;
  /** How many times it was read again. */
  revision: number;
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

function remember(target: ViewerTarget, page: number): void {
  appStore().setState({
    libraryViewerPage: { key: rememberedKey(target), page },
    libraryViewerTarget: { ...target, pageNumber: page },
  });
}

export function useViewerDocument(target: ViewerTarget | null): ViewerState {
  const [document, setDocument] = useState<ViewerDocument | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [version, setVersion] = useState(0);
  const page = target?.pageNumber ?? 1;
  const remembered = rememberedPageOf(useAppState((state) => state.libraryViewerPage));
  const documentKey = target ? `${target.libraryId}\n${target.relativePath}` : "";
  // The document whose first page was chosen: reading it again later keeps the page shown.
  const opened = useRef("");

  useEffect(() => {
    if (!target) return;
    let live = true;
    const first = opened.current !== documentKey;
    setError(null);
    if (first) setDocument(null);
    invoke("library_viewer_open", { id: target.libraryId, relativePath: target.relativePath })
      .then((reply) => {
        if (!live) return;
        setDocument(reply);
        if (!first) return;
        opened.current = documentKey;
        const withHash = { ...target, docHash: reply.docHash };
        const start = firstPage(withHash, remembered);
        let shown = clampPage(start.page, reply.pages.length);
        const transcription = reply.pages.findIndex((info) => info.textSource === "transcription");
        if (!start.remembered && shown === 1 && transcription >= 0) shown = transcription + 1;
        remember(withHash, shown);
      })
      .catch((failure: unknown) => live && setError(messageOf(failure)));
    return () => {
      live = false;
    };
  }, [documentKey, version]);

  const setPage = useCallback(
    (next: number) => {
      if (!target || !document) return;
      remember(target, clampPage(next, document.pages.length));
    },
    [target, document],
  );
  return { document, error, page, setPage, refresh: () => setVersion((v) => v + 1), revision: version };
}
