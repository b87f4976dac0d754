// How a queued document's size and pages read in the queue.

import { hasEdits } from "./prepareRules";
import type { QueueFileView } from "./types";

const KB = 1024;
const MB = 1024 * 1024;

export function formatSize(bytes: number): string {
  if (bytes < KB) return `${bytes} B`;
  if (bytes < MB) return `${(bytes / KB).toFixed(1)} KB`;
  return `${(bytes / MB).toFixed(1)} MB`;
}

/**
 * The pages part of a row: "• {n} pages" for a PDF of more than one page, "counting pages…" until
 * its count is known, "pages unknown" once that failed; nothing for an image or a one-page PDF.
 */
export function pagesLabel(file: QueueFileView, countFailed: boolean): string | null {
  if (file.type === "image") return null;
  if (file.pageCount !== undefined) return file.pageCount > 1 ? `• ${file.pageCount} pages` : null;
  return countFailed ? "• pages unknown" : "• counting pages…";
}

export function filesBadge(count: number): string {
  return `${count} file${count === 1 ? "" : "s"}`;
}

/** The number of documents carrying image edits, for "Prepare Images". */
export function editedCount(files: readonly QueueFileView[]): number {
  return files.filter((file) => hasEdits(file.edits)).length;
}
