// Saves run one after another, never side by side: each waits for the one before it, whether
// that one succeeded or failed. Every job carries what it saves (page, version, text), captured
// when it was queued, so a save that runs after the page changed still writes the right page.

export class SaveQueue {
  private tail: Promise<unknown> = Promise.resolve();
  private pending = 0;

  /** Runs `job` after every job queued before it; resolves or rejects with its own result. */
  enqueue<T>(job: () => Promise<T>): Promise<T> {
    this.pending += 1;
    const run = this.tail.then(job, job);
    this.tail = run.then(
      () => this.done(),
      () => this.done(),
    );
    return run;
  }

  /** Saves queued or running. */
  get size(): number {
    return this.pending;
  }

  /** Resolves once everything queued so far has finished. */
  idle(): Promise<void> {
    return this.tail.then(() => undefined);
  }

  private done(): void {
    this.pending -= 1;
  }
}
