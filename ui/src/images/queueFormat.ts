// How a queued document's size and pages read in the queue.

import type { QueueFileView } from "./types";

const UNITS = ["KB", "MB", "GB"];

export function formatSize(bytes: number): string {
  if (bytes < 1024) return `${bytes} B`;
  let value = bytes / 1024;
  let unit = 0;
  while (value >= 1024 && unit < UNITS.length - 1) {
    value /= 1024;
    unit += 1;
  }
  return `${value < 10 ? value.toFixed(1) : Math.round(value)} ${UNITS[unit]}`;
}

/** An image is one page; a PDF shows its count, "counting pages…" until known, "pages unknown" once that failed. */
export function pagesLabel(file: QueueFileView, countFailed: boolean): string {
  if (file.type === "image") return "1 page";
  if (file.pageCount !== undefined) return `${file.pageCount} page${file.pageCount === 1 ? "" : "s"}`;
  return countFailed ? "pages unknown" : "counting pages…";
}
