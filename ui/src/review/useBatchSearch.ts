// Search within the batch: the query runs through the core's transcription search, the results
// panel walks through them page by page, and the shown text is marked where the query matched
// (ranges from the search language itself, so a `name~` query marks the misread word it found).

import { useCallback, useEffect, useRef, useState } from "react";

import { appStore } from "../state/store";
import { editorCommands, errorText, log } from "./editorCommands";
import { foundMessage } from "./editorRules";
import type { TranscriptionSearchState } from "../state/types";
import { showInEditor } from "../transcriptions/transcriptionsActions";
import type { HighlightRange, SearchHit } from "./types";

/** A result of a search across batches that lies in another batch: that batch opens at its page. */
async function openResultElsewhere(hit: SearchHit): Promise<void> {
  try {
    await showInEditor(hit.batchId, hit.fileId);
  } catch (error) {
    log("error", `Failed to navigate to result: ${errorText(error)}`);
  }
}

export type SearchState = TranscriptionSearchState;

/** A search across every batch started in My Transcriptions is the one the editor opens with. */
function globalSearch(): SearchState | null {
  const started = appStore().getState().searchState;
  return started?.scope === "global" ? started : null;
}

export function useBatchSearch(batchId: string | null, openPage: (fileId: string) => void) {
  const [search, setSearch] = useState<SearchState | null>(globalSearch);
  useEffect(() => {
    appStore().setState({ searchState: search });
  }, [search]);
  const [searching, setSearching] = useState(false);
  const runId = useRef(0);

  const run = useCallback(
    async (query: string) => {
      if (!batchId) return;
      const id = ++runId.current;
      const state = appStore().getState();
      appStore().setState({ lastSearchQueries: { ...state.lastSearchQueries, batch: query } });
      setSearching(true);
      try {
        const reply = await editorCommands.search(batchId, query);
        if (id !== runId.current) return;
        setSearch({ query, scope: "batch", results: reply.results, currentResultIndex: 0, capped: reply.capped });
        if (reply.results[0]) openPage(reply.results[0].fileId);
        log("success", foundMessage(reply.results.length, reply.capped, query));
      } catch (error) {
        if (id !== runId.current) return;
        log("error", `Search failed: ${errorText(error)}`);
        setSearch(null);
      } finally {
        if (id === runId.current) setSearching(false);
      }
    },
    [batchId, openPage],
  );

  const searchRef = useRef(search);
  searchRef.current = search;
  const select = useCallback(
    (index: number) => {
      const now = searchRef.current;
      if (!now || now.results.length === 0) return;
      const next = Math.min(Math.max(index, 0), now.results.length - 1);
      setSearch({ ...now, currentResultIndex: next });
      const hit = now.results[next];
      if (hit.batchId === batchId) openPage(hit.fileId);
      else void openResultElsewhere(hit);
    },
    [batchId, openPage],
  );

  const close = useCallback(() => {
    runId.current += 1;
    setSearch(null);
    setSearching(false);
  }, []);

  return { search, searching, run, select, close };
}

/** Where the query matches `text`; empty while no search is active. */
export function useHighlights(query: string | null, text: string): HighlightRange[] {
  const [ranges, setRanges] = useState<HighlightRange[]>([]);
  useEffect(() => {
    setRanges([]);
    if (!query) return;
    let current = true;
    editorCommands
      .highlights(query, text)
      .then((found) => current && setRanges(found))
      .catch(() => current && setRanges([]));
    return () => {
      current = false;
    };
  }, [query, text]);
  return ranges;
}
