// The texts and numbers a library row shows, apart from React.

import { countOf } from "../shell/counts";
import type { LibraryFolder, LibraryPrecache } from "./types";

const PATH_LIMIT = 64;

/** "1 PDF", "{n} PDFs". */
export const pdfCount = (n: number) => countOf(n, "PDF");

/** The line under a library's name. */
export function countLine(library: LibraryFolder): string {
  return library.fileCount === undefined ? "Not yet scanned" : pdfCount(library.fileCount);
}

/** A path cut in the middle to `limit` characters, keeping its start and its file name. */
export function shortenMiddle(text: string, limit = PATH_LIMIT): string {
  const characters = Array.from(text);
  if (characters.length <= limit) return text;
  const kept = limit - 1;
  const head = Math.ceil(kept / 2);
  return `${characters.slice(0, head).join("")}…${characters.slice(characters.length - (kept - head)).join("")}`;
}

export function progressLabel(progress: LibraryPrecache): string {
  if (progress.phase === "done") return "Done";
  if (progress.phase === "enumerating" && progress.scanned === 0) {
    return `Counting files… ${progress.enumerated} found`;
  }
  if (progress.currentFile) return `Indexing ${shortenMiddle(progress.currentFile)}`;
  return "Working…";
}

/** Whole percent of the PDFs gone through, capped at 100; null while the total is unknown. */
export function progressPercent(progress: LibraryPrecache): number | null {
  if (progress.phase === "enumerating" || progress.total === null) return null;
  if (progress.total <= 0) return 100;
  return Math.min(100, Math.floor((progress.scanned / progress.total) * 100));
}

/** "{scanned} / {total} · {p}%", or "{enumerated}+" while the total is unknown. */
export function progressCounts(progress: LibraryPrecache): string {
  const percent = progressPercent(progress);
  if (percent === null) return `${progress.enumerated}+`;
  return `${progress.scanned} / ${progress.total} · ${percent}%`;
}

export function buildCounts(progress: LibraryPrecache): string {
  return `${progress.built} built · ${progress.skipped} cached`;
}

/** "about 3 min left" and the like; empty while there is no estimate. */
export function etaText(seconds: number | null): string {
  if (seconds === null || !Number.isFinite(seconds)) return "";
  if (seconds < 60) return "less than a minute left";
  const minutes = Math.round(seconds / 60);
  if (minutes < 60) return `about ${minutes} min left`;
  const hours = Math.floor(minutes / 60);
  return `about ${hours} h ${minutes % 60} min left`;
}

export function failuresButton(failed: number, open: boolean): string {
  return `${failed} failed ${open ? "▴" : "▾"}`;
}

export function failureLine(failure: { relativePath: string; reason: string }): string {
  return `✗ ${failure.relativePath}: ${failure.reason}`;
}

export function indexLabel(library: LibraryFolder): string {
  return library.lastIndexedAt ? "Reindex" : "Index";
}

export function indexTitle(library: LibraryFolder, locale?: string): string {
  if (!library.lastIndexedAt) return "Build search cache for fast searching";
  return `Last indexed ${new Date(library.lastIndexedAt).toLocaleString(locale)}`;
}

export function removeTitle(name: string): string {
  return `Remove "${name}" from the Library?`;
}

export const REMOVE_MESSAGE =
  "Your PDFs are not changed. Unless you choose otherwise below, the search cache and any AI cleanups are kept, so adding the folder again later brings them back.";
export const DELETE_CACHE_LABEL = "Also delete the search cache";
export const DELETE_CACHE_HINT =
  "Searching this folder again means reading every PDF again, which can take hours for a large folder.";
export const DELETE_CLEANUPS_HINT = "They can't be recovered, and making them again costs money.";

/** The clean-ups box label; null when there are none to delete. */
export function deleteCleanupsLabel(count: number | null): string | null {
  if (count === 0) return null;
  if (count === null) return "Also delete the AI cleanups";
  return `Also delete the ${countOf(count, "AI cleanup")}`;
}

/** Whether a row's build button waits: a run of that library is showing progress. */
export function isBusy(progress: LibraryPrecache | undefined): boolean {
  return progress !== undefined && progress.phase !== "done";
}
