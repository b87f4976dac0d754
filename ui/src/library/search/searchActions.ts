// What the search bar and the results panel do. The run itself is the core's; its state comes
// back as "qm:library-search" (libraryEvents.ts) into the store's librarySearchState.

import { invoke } from "../../bootstrap/bridge";
import { appStore } from "../../state/store";
import { setCurrentResult } from "../viewer/currentResult";
import { storedScope } from "./searchRules";
import type { LibrarySearchResult, LibrarySearchState, ScopeSelection, SearchSort } from "./types";

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** Takes `state` unless the store already holds a later report of the same run. */
function adopt(state: LibrarySearchState | null): void {
  const current = appStore().getState().librarySearchState;
  if (state && current && current.startedAt === state.startedAt && current.resultsVersion > state.resultsVersion) return;
  appStore().setState({ librarySearchState: state });
}

export async function runSearch(query: string, selection: ScopeSelection): Promise<void> {
  const store = appStore();
  const state = store.getState();
  if (!state.hasWorkingDirectory || selection.libraryIds.length === 0) {
    state.addLog({ level: "warning", message: "Select at least one library first." });
    return;
  }
  const sort: SearchSort = state.settings.librarySortByFileName ? { key: "fileName", dir: "asc" } : { key: "arrival", dir: "asc" };
  store.setState({
    lastSearchQueries: { ...state.lastSearchQueries, library: query },
    librarySearchSort: sort,
    lastLibrarySearchScope: storedScope(selection),
  });
  try {
    adopt(await invoke("library_search_start", { query, ...selection }));
  } catch (error) {
    state.addLog({ level: "error", message: `Search failed: ${messageOf(error)}` });
  }
}

export function stopSearch(): void {
  invoke("library_search_stop", {}).catch((error: unknown) => console.error("[Library] stop failed:", error));
}

export function clearSearch(): void {
  setCurrentResult(null);
  appStore().setState({ librarySearchState: null });
  invoke("library_search_clear", {}).catch((error: unknown) => console.error("[Library] clear failed:", error));
}

/** "New search": clears the search and shows the Library tab. */
export function newSearch(): void {
  clearSearch();
  appStore().setState({ libraryViewerTarget: null });
  appStore().getState().setView("library");
}

/** Reads the window's search again (after a reload of the page). */
export async function syncSearch(): Promise<void> {
  try {
    adopt(await invoke("library_search_state", {}));
  } catch {
    // no bridge: no search
  }
}

export const setSort = (sort: SearchSort) => appStore().setState({ librarySearchSort: sort });

export const loadRows = (offset: number, count: number, sort: SearchSort) =>
  invoke("library_search_rows", { offset, count, key: sort.key, dir: sort.dir });

export const loadResultPage = (result: LibrarySearchResult) =>
  invoke("library_search_page", {
    libraryId: result.libraryId,
    docHash: result.docHash,
    relativePath: result.relativePath,
    pageNumber: result.pageNumber,
    source: result.source,
  });
