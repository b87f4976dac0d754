// The batch the editor shows: its pages in display order, loaded when the batch changes, and the
// current page index, which lives in the store so the editor reopens on the same page.

import { useCallback, useEffect, useState } from "react";

import { appStore, useAppState } from "../state/store";
import { editorCommands, errorText, log } from "./editorCommands";
import type { EditorBatch, PageRecord } from "./types";

export interface EditorPages {
  batch: EditorBatch["batch"] | null;
  pages: PageRecord[];
  loading: boolean;
  index: number;
  page: PageRecord | null;
  stopNotices: Record<string, string>;
  setIndex: (index: number) => void;
  /** Replaces one page's record (after a save or a new primary). */
  replacePage: (record: PageRecord) => void;
  setBatchName: (name: string) => void;
}

export function useEditorPages(batchId: string | null): EditorPages {
  const [batch, setBatch] = useState<EditorBatch["batch"] | null>(null);
  const [pages, setPages] = useState<PageRecord[]>([]);
  const [stopNotices, setStopNotices] = useState<Record<string, string>>({});
  const [loading, setLoading] = useState(batchId !== null);
  const storedIndex = useAppState((state) => state.currentFileIndex);

  useEffect(() => {
    setBatch(null);
    setPages([]);
    if (!batchId) {
      setLoading(false);
      return;
    }
    let current = true;
    setLoading(true);
    editorCommands
      .batch(batchId)
      .then((reply) => {
        if (!current) return;
        setBatch(reply.batch);
        setPages(reply.pages);
        setStopNotices(reply.stopNotices);
      })
      .catch((error) => current && log("error", `Failed to load batch: ${errorText(error)}`))
      .finally(() => current && setLoading(false));
    return () => {
      current = false;
    };
  }, [batchId]);

  const index = pages.length === 0 ? 0 : Math.min(Math.max(storedIndex, 0), pages.length - 1);
  const setIndex = useCallback((next: number) => appStore().setState({ currentFileIndex: Math.max(0, next) }), []);
  const replacePage = useCallback(
    (record: PageRecord) => setPages((all) => all.map((page) => (page.fileId === record.fileId ? record : page))),
    [],
  );
  const setBatchName = useCallback((name: string) => setBatch((old) => (old ? { ...old, name } : old)), []);
  return { batch, pages, loading, index, page: pages[index] ?? null, stopNotices, setIndex, replacePage, setBatchName };
}
