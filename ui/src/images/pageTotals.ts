// The page total of the queue and whether PDFs are still being counted. A PDF counts as one page
// until its count is known, and one whose count failed stops the "counting" state for good.
import type { QueueFileView } from "./types";

export interface PageTotals {
  pages: number;
  counting: boolean;
}

export function pageTotals(files: readonly QueueFileView[], failedIds: ReadonlySet<string>): PageTotals {
  let pages = 0;
  let counting = false;
  for (const file of files) {
    const counted = file.type === "pdf" && file.pageCount !== undefined;
    pages += counted ? (file.pageCount as number) : 1;
    if (file.type === "pdf" && !counted && !failedIds.has(file.id)) counting = true;
  }
  return { pages, counting };
}

// The PDFs a counting pass must still count; a new pass starts only when this set changes.
export function uncountedPdfIds(files: readonly QueueFileView[], failedIds: ReadonlySet<string>): string[] {
  return files
    .filter((file) => file.type === "pdf" && file.pageCount === undefined && !failedIds.has(file.id))
    .map((file) => file.id);
}
