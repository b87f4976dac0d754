// The test run: the first few pages of the queue, so the user sees the output and the real cost
// per page before sending the rest.

import type { QueueFileView } from "../images/types";

export const TEST_RUN_PAGES = 5;

/** Offered only when the queue holds more pages than the test would send. */
export function offersTestRun(fileCount: number, pages: number, wanted = TEST_RUN_PAGES): boolean {
  return fileCount > 0 && pages > wanted;
}

/** How many pages a test run of a queue with `pages` pages sends. */
export function testRunPageCount(pages: number, wanted = TEST_RUN_PAGES): number {
  return Math.min(wanted, pages);
}

/**
 * The documents a test run takes, in queue order, until `wanted` pages are taken. A counted PDF
 * gives at most the pages still wanted and its copy carries that smaller count; an image, or a
 * PDF whose count is not known, gives one.
 */
export function testRunQueue<T extends QueueFileView>(files: readonly T[], wanted = TEST_RUN_PAGES): T[] {
  const taken: T[] = [];
  let pages = 0;
  for (const file of files) {
    if (pages >= wanted) break;
    if (file.type === "pdf" && file.pageCount !== undefined) {
      const count = Math.min(file.pageCount, wanted - pages);
      taken.push({ ...file, pageCount: count });
      pages += count;
    } else {
      taken.push(file);
      pages += 1;
    }
  }
  return taken;
}
