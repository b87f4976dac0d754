// Start and "Test 5 pages": prepare the window for a run and hand the queue to the core's live
// run. The run itself reports through "qm:run"; this only says what was asked for and makes a
// failure to start visible instead of leaving the processing view waiting.

import type { RunStartArgs } from "../bootstrap/commands";
import { invoke } from "../bootstrap/bridge";
import { appStore, type AppStoreState } from "../state/store";
import type { QueueFile } from "../state/types";
import { errorText } from "./runCommands";
import { testRunPageCount } from "./testRunQueue";

/** What run_start receives for these documents with the window's settings. */
export function runStartArgs(state: AppStoreState, files: readonly QueueFile[], testRun = false): RunStartArgs {
  const { settings } = state;
  return {
    files: files.map((file) => ({ id: file.id, path: file.path, ...(file.edits ? { edits: file.edits } : {}) })),
    provider: settings.selectedProvider,
    models: [...settings.selectedModels],
    workers: settings.threadCount,
    ...(testRun ? { testRun } : {}),
    ...(state.pendingSourceDirectory ? { sourceFolder: state.pendingSourceDirectory } : {}),
  };
}

// The processing view opens at once; its counters are the core's, which count the pages of the
// documents, so none are made up here (a count of documents would read as pages).
function beginProcessing(message: string): void {
  const state = appStore().getState();
  state.clearLogs();
  state.applyRunUpdate({ isProcessing: true, startFailure: null, retryWait: null, processingStats: null });
  state.setView("processing");
  state.addLog({ level: "info", message });
}

const ALREADY_RUNNING = "A transcription is already running in this window. Wait for it to finish or cancel it first.";

// The window's run is its own: a second start would only be refused by the core, so the user
// is shown the run that is going on instead.
function alreadyRunning(): boolean {
  const state = appStore().getState();
  if (!state.isProcessing) return false;
  state.addLog({ level: "warning", message: ALREADY_RUNNING });
  state.setView("processing");
  return true;
}

// Nothing is processing any more, and the processing view shows the reason in place of a
// progress that would never move (the Activity Log, folded, keeps it too).
function abandon(message: string): void {
  const state = appStore().getState();
  state.addLog({ level: "error", message });
  state.applyRunUpdate({ isProcessing: false, startFailure: message });
}

async function send(args: RunStartArgs): Promise<void> {
  try {
    const { started } = await invoke("run_start", args);
    // Refused because a run of this window is alive after all (a page reloaded mid-run): its
    // own events bring the fields back, so only the reason is added.
    if (!started) appStore().getState().addLog({ level: "warning", message: ALREADY_RUNNING });
  } catch (error) {
    abandon(`Failed to start: ${errorText(error)}`);
  }
}

/** The whole queue as a live run. The caller checks readiness first. */
export async function startLiveRun(): Promise<void> {
  const state = appStore().getState();
  const files = state.files;
  if (files.length === 0 || alreadyRunning()) return;
  beginProcessing(`Starting transcription of ${files.length} file(s)`);
  await send(runStartArgs(state, files));
}

/** The whole queue as provider batch jobs at about half the price. The caller checks readiness first. */
export async function startBatchSend(): Promise<void> {
  const state = appStore().getState();
  const files = state.files;
  if (files.length === 0 || alreadyRunning()) return;
  beginProcessing(`Sending ${files.length} file(s) as a batch job`);
  await send({ ...runStartArgs(state, files), mode: "batch" });
}

/**
 * The first pages of the queue as a live run, whatever the mode. The core takes the documents
 * those pages come from, as it does for quillmark-cli's test run, so both make the same batch.
 */
export async function startTestRun(queuePages: number): Promise<void> {
  const state = appStore().getState();
  if (state.files.length === 0 || alreadyRunning()) return;
  const count = testRunPageCount(queuePages);
  beginProcessing(`Test run: transcribing the first ${count} pages now`);
  await send(runStartArgs(state, state.files, true));
}
