// The core's run reports to its window through the host event "qm:run": store fields replaced
// whole, page records to append, log lines, queue documents that changed and the view to show.
// This applies one event to the window's store; it is installed once by the bootstrap.

import type { AppStore } from "../state/store";
import type { CoreRecord, LogLevel, QueueFile, RunPart, ViewName } from "../state/types";

export const RUN_EVENT = "qm:run";

export interface RunEventLog {
  level: LogLevel;
  message: string;
  fileName?: string;
}

export interface RunEventQueueChange extends Partial<QueueFile> {
  id: string;
}

export interface RunEventPayload {
  fields: Partial<RunPart>;
  clearResults: boolean;
  results: CoreRecord[];
  logs: RunEventLog[];
  queue: RunEventQueueChange[];
  /** The documents are done with (a batch sent whole as provider jobs): the queue empties. */
  clearQueue?: boolean;
  view?: ViewName;
}

const RUN_FIELDS: readonly (keyof RunPart)[] = [
  "isProcessing",
  "pauseProcessing",
  "cancelProcessing",
  "activeTask",
  "processingStats",
  "currentBatch",
  "testRunCalibration",
  "retryWait",
];
const QUEUE_FIELDS: readonly (keyof QueueFile)[] = ["status", "error", "transcription", "thumbnail", "pageCount"];
const LOG_LEVELS: readonly LogLevel[] = ["info", "success", "warning", "error"];

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function list(value: unknown): unknown[] {
  return Array.isArray(value) ? value : [];
}

function pick<K extends string>(source: Record<string, unknown>, keys: readonly K[]): Partial<Record<K, unknown>> {
  const picked: Partial<Record<K, unknown>> = {};
  for (const key of keys) if (key in source) picked[key] = source[key];
  return picked;
}

/** Applies one "qm:run" payload; anything that is not a run event is ignored. */
export function applyRunEvent(store: AppStore, payload: unknown): void {
  if (!isObject(payload)) return;
  const state = store.getState();
  const update = (isObject(payload.fields) ? pick(payload.fields, RUN_FIELDS) : {}) as Partial<RunPart>;
  const results = list(payload.results).filter(isObject) as CoreRecord[];
  if (payload.clearResults === true) update.results = results;
  else if (results.length > 0) update.results = [...state.results, ...results];
  if (Object.keys(update).length > 0) state.applyRunUpdate(update);

  for (const change of list(payload.queue)) {
    if (!isObject(change) || typeof change.id !== "string") continue;
    state.updateFile(change.id, pick(change, QUEUE_FIELDS) as Partial<QueueFile>);
  }
  if (payload.clearQueue === true) state.clearFiles();
  for (const entry of list(payload.logs)) {
    if (!isObject(entry) || typeof entry.message !== "string") continue;
    if (!LOG_LEVELS.includes(entry.level as LogLevel)) continue;
    const fileName = typeof entry.fileName === "string" ? { fileName: entry.fileName } : {};
    state.addLog({ level: entry.level as LogLevel, message: entry.message, ...fileName });
  }
  if (typeof payload.view === "string") state.setView(payload.view as ViewName);
}

/** Listens for the window's run events; returns the function that stops listening. */
export function installRunEvents(
  onHostEvent: (name: string, handler: (payload: unknown) => void) => () => void,
  store: AppStore,
): () => void {
  return onHostEvent(RUN_EVENT, (payload) => applyRunEvent(store, payload));
}
