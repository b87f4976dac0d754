// The app's check of provider batch jobs reports to every window through the host event
// "qm:jobs": the batches still waiting (the header's badge and the processing view read them),
// the batches that came back (their log lines, and the window's current batch shown finished).

import { invoke } from "../bootstrap/bridge";
import type { AppStore } from "../state/store";
import type { LogLevel, RemoteProgress } from "../state/types";

export const JOBS_EVENT = "qm:jobs";

const LOG_LEVELS: readonly LogLevel[] = ["info", "success", "warning", "error"];

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function list(value: unknown): unknown[] {
  return Array.isArray(value) ? value : [];
}

/** Waiting batches keyed by batch id; entries without an id are left out. */
export function progressByBatch(waiting: unknown): Record<string, RemoteProgress> {
  const progress: Record<string, RemoteProgress> = {};
  for (const entry of list(waiting)) {
    if (isObject(entry) && typeof entry.batchId === "string") progress[entry.batchId] = entry as unknown as RemoteProgress;
  }
  return progress;
}

/** The processing view's line for a waiting batch: its error, or how far the provider is. */
export function remoteProgressLine(progress: RemoteProgress, now = Date.now()): string {
  if (progress.error) return progress.error;
  const done = progress.succeeded + progress.failed;
  let line = `${done} of ${progress.total} requests done`;
  if (progress.failed > 0) line += ` (${progress.failed} failed)`;
  const seconds = (now - progress.checkedAt) / 1000;
  line += seconds < 60 ? " · checked just now" : ` · checked ${Math.round(seconds / 60)} min ago`;
  return `${line} · usually within an hour, 24 hours at most`;
}

/** Applies one "qm:jobs" payload. `onFinished` hears each batch that came back. */
export function applyJobsEvent(store: AppStore, payload: unknown, onFinished: (batchId: string) => void): void {
  if (!isObject(payload)) return;
  const state = store.getState();
  state.setRemoteProgress(progressByBatch(payload.waiting));
  for (const entry of list(payload.logs)) {
    if (!isObject(entry) || typeof entry.message !== "string" || !LOG_LEVELS.includes(entry.level as LogLevel)) continue;
    state.addLog({ level: entry.level as LogLevel, message: entry.message });
  }
  for (const batchId of list(payload.finished)) if (typeof batchId === "string") onFinished(batchId);
}

/**
 * Listens for the checks of batch jobs and starts from the last check's progress; a batch of
 * this window that came back becomes its finished batch on the results screen.
 */
export function installJobsEvents(
  onHostEvent: (name: string, handler: (payload: unknown) => void) => () => void,
  store: AppStore,
): () => void {
  const showFinished = async (batchId: string) => {
    const current = store.getState().currentBatch;
    if (!current || current.id !== batchId) return;
    try {
      const { manifest, records } = await invoke("jobs_batch_results", { batchId });
      store.getState().applyRunUpdate({ currentBatch: manifest, results: records });
      store.getState().setView("results");
    } catch {
      // The batch is saved either way; it opens from My Transcriptions.
    }
  };
  const stop = onHostEvent(JOBS_EVENT, (payload) => applyJobsEvent(store, payload, (id) => void showFinished(id)));
  void invoke("jobs_state", {})
    .then((waiting) => store.getState().setRemoteProgress(progressByBatch(waiting)))
    .catch(() => undefined);
  return stop;
}

/** Asks the app to check every batch's jobs now; the answer comes as "qm:jobs". */
export function checkJobsNow(): Promise<unknown> {
  return invoke("jobs_check", {}).catch(() => undefined);
}
