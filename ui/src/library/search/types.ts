// The library search's records as the host sends them, and the panel's own choices.

/** One search hit; `matchStart` and `matchLength` count UTF-16 code units of that page text. */
export interface LibrarySearchResult {
  libraryId: string;
  docHash: string;
  fileName: string;
  relativePath: string;
  pageNumber: number;
  source: "ocr" | "cleanup";
  matchStart: number;
  matchLength: number;
  context: string;
  boxes: unknown[];
  pageWidth: number;
  pageHeight: number;
}

/** The window's search as the core keeps it ("librarySearchState" in the store). */
export interface LibrarySearchState {
  libraryId: string;
  query: string;
  resultCount: number;
  resultsVersion: number;
  isSearching: boolean;
  searchStopped: boolean;
  scanned: number;
  totalDocs: number;
  phase: "index" | "scan";
  totalIsFinal: boolean;
  startedAt: number;
  completedAt: number | null;
}

export type SortKey = "fileName" | "pageNumber" | "arrival";

export interface SearchSort {
  key: SortKey;
  dir: "asc" | "desc";
}

/** The libraries chosen, in registry order, and the subfolders chosen in each. */
export interface ScopeSelection {
  libraryIds: string[];
  subfoldersByLibrary: Record<string, string[]>;
}

/** "lastLibrarySearchScope": the selection, subfolder lists only where not empty. */
export interface StoredScope {
  libraryIds: string[];
  subfoldersByLibrary: Record<string, string[]> | null;
}

export interface ScopeSubfolder {
  name: string;
  count: number | null;
}

export interface RowsReply {
  total: number;
  offset: number;
  rows: LibrarySearchResult[];
}

export interface ResultPageText {
  text: string;
  pageWidth: number;
  pageHeight: number;
}

/** The Advanced Search panel's fields, as the core builds a query from them. */
export interface AdvancedFields {
  word: string;
  mode: "ocr" | "exact";
  level: number;
  nearWord: string;
  nearDistance: number;
  exclude: string;
  excludeScope: "near" | "page";
  excludeDistance: number;
}
