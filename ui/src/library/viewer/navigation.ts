// Moving between the Library's views: the browser at a folder, the viewer at a document, and a
// search result opened in the viewer with its match current.

import { appStore } from "../../state/store";
import { clearBrowserSelection } from "../browser/browserSelection";
import { folderOfPath } from "../browser/browserRules";
import type { LibrarySearchResult } from "../search/types";
import { setCurrentResult } from "./currentResult";
import type { BrowseTarget, RememberedPage, ViewerTarget } from "./types";

const isObject = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null;

export function browseTargetOf(value: unknown): BrowseTarget | null {
  if (!isObject(value) || typeof value.libraryId !== "string") return null;
  return { libraryId: value.libraryId, subpath: typeof value.subpath === "string" ? value.subpath : "" };
}

export function viewerTargetOf(value: unknown): ViewerTarget | null {
  if (!isObject(value) || typeof value.libraryId !== "string" || typeof value.relativePath !== "string") return null;
  const target: ViewerTarget = {
    libraryId: value.libraryId,
    docHash: typeof value.docHash === "string" ? value.docHash : "",
    relativePath: value.relativePath,
    fileName: typeof value.fileName === "string" ? value.fileName : value.relativePath.split("/").pop() ?? "",
    pageNumber: typeof value.pageNumber === "number" && value.pageNumber >= 1 ? Math.floor(value.pageNumber) : 1,
  };
  if (typeof value.sourceFolderSubpath === "string") target.sourceFolderSubpath = value.sourceFolderSubpath;
  return target;
}

export function rememberedPageOf(value: unknown): RememberedPage | null {
  if (!isObject(value) || typeof value.key !== "string" || typeof value.page !== "number") return null;
  return { key: value.key, page: value.page };
}

/** open browser (library id, subpath): the folder's selection starts empty. */
export function openBrowser(libraryId: string, subpath = ""): void {
  const state = appStore().getState();
  clearBrowserSelection(libraryId, subpath);
  appStore().setState({ currentLibraryId: libraryId, libraryBrowseTarget: { libraryId, subpath } });
  state.setView("library-browse");
}

/** open viewer (viewer target). */
export function openViewer(target: ViewerTarget): void {
  appStore().setState({ libraryViewerTarget: target });
  appStore().getState().setView("library-doc");
}

/** navigate to result: the viewer at the result's page, with the result current. */
export function navigateToResult(result: LibrarySearchResult, index: number, orderKey: string): void {
  setCurrentResult({ index, result, orderKey });
  // The result's page wins over the page remembered for its document.
  appStore().setState({ libraryViewerPage: { key: `${result.libraryId}:${result.docHash}`, page: result.pageNumber } });
  openViewer({
    libraryId: result.libraryId,
    docHash: result.docHash,
    relativePath: result.relativePath,
    fileName: result.fileName,
    pageNumber: result.pageNumber,
    sourceFolderSubpath: folderOfPath(result.relativePath),
  });
}
