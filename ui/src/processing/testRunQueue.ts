// The test run: the first few pages of the queue, so the user sees the output and the real cost
// per page before sending the rest. Which documents it takes is the core's rule (run_start with
// testRun); these are the screen's texts about it.

export const TEST_RUN_PAGES = 5;

/** Offered only when the queue holds more pages than the test would send. */
export function offersTestRun(fileCount: number, pages: number, wanted = TEST_RUN_PAGES): boolean {
  return fileCount > 0 && pages > wanted;
}

/** How many pages a test run of a queue with `pages` pages sends. */
export function testRunPageCount(pages: number, wanted = TEST_RUN_PAGES): number {
  return Math.min(wanted, pages);
}
