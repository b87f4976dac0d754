// The library browser's and the document viewer's records as the host sends them, and the
// store's targets for both views.

/** "libraryBrowseTarget": which folder of which library the browser shows. */
export interface BrowseTarget {
  libraryId: string;
  subpath: string;
}

/** "libraryViewerTarget": the document the viewer shows; no `sourceFolderSubpath` when opened from a group. */
export interface ViewerTarget {
  libraryId: string;
  docHash: string;
  relativePath: string;
  fileName: string;
  pageNumber: number;
  sourceFolderSubpath?: string;
}

/** "libraryViewerPage": the page last shown of one document, keyed "{libraryId}:{docHash}". */
export interface RememberedPage {
  key: string;
  page: number;
}

export interface BrowseSubfolder {
  name: string;
  subpath: string;
  pdfCount: number | null;
}

export interface BrowseFile {
  name: string;
  relativePath: string;
  docHash: string;
  size: number;
  lastModified: number;
}

/** A file row: the file and its pages with text (undefined until read, null when never cached). */
export interface BrowseFileRow extends BrowseFile {
  textPages?: number | null;
}

export interface FolderTally {
  cleaned: number;
  partly: number;
  counted: number;
}

export interface BrowseStatus {
  cleaned: Record<string, number>;
  folders: Record<string, FolderTally>;
}

export type BrowseEvent =
  | { token: number; kind: "subfolders"; subfolders: BrowseSubfolder[] }
  | { token: number; kind: "files"; files: BrowseFile[]; found: number; finished: boolean }
  | { token: number; kind: "pageCounts"; counts: Record<string, number | null>; done: number; total: number }
  | { token: number; kind: "done" }
  | { token: number; kind: "error"; message: string };

export interface ViewerPageInfo {
  width: number;
  height: number;
  hasText: boolean;
  textSource?: string;
}

export interface ViewerDocument {
  docHash: string;
  fileName: string;
  relativePath: string;
  libraryName: string;
  pages: ViewerPageInfo[];
  cleanedPages: number[];
}

export interface CleanupRecord {
  docHash: string;
  pageNumber: number;
  mode: "text-image" | "text";
  cleanedText: string;
  model: string;
  provider: string;
  createdAt: string;
  cost?: number;
}

export interface ViewerPageText {
  text: string;
  textSource?: string;
  cleanup: CleanupRecord | null;
  /** The clean-up's words against the OCR's; null without a clean-up. */
  lengthRatio: number | null;
}

/** A rectangle in page points, from the bottom left (`y` is the baseline). */
export interface PageBox {
  x: number;
  y: number;
  w: number;
  h: number;
}
