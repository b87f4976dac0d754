// What the run screens' buttons do. The run itself lives in the core; these ask it through the
// host and put what the user should know into the Activity Log.

import { appStore } from "../state/store";
import { CANCEL_QUESTION, couldNotResumeText } from "./progressRules";
import { askConfirmation, errorText, runCommands } from "./runCommands";

function log(level: "info" | "success" | "warning" | "error", message: string): void {
  appStore().getState().addLog({ level, message });
}

export async function pauseRun(): Promise<void> {
  try {
    await runCommands.pause();
  } catch (error) {
    log("error", `Failed to pause: ${errorText(error)}`);
  }
}

export async function resumeRunInWindow(): Promise<void> {
  try {
    await runCommands.resume();
  } catch (error) {
    log("error", `Failed to resume: ${errorText(error)}`);
  }
}

/** The play button on a batch left unfinished: resume it from disk. */
export async function resumeBatchFromDisk(batchId: string, batchName: string): Promise<void> {
  try {
    const resumed = await runCommands.resumeBatch(batchId);
    if (!resumed) log("warning", couldNotResumeText(batchName));
  } catch (error) {
    log("error", `Failed to resume: ${errorText(error)}`);
  }
}

/** Asks first; not asked again while a cancel is already under way. */
export async function cancelRun(): Promise<void> {
  const state = appStore().getState();
  if (state.cancelProcessing) return;
  // Nothing runs and no task is shown: there is nothing to cancel, so the view is left.
  if (!state.isProcessing && !state.activeTask) {
    state.setView("queue");
    return;
  }
  if (!(await askConfirmation(CANCEL_QUESTION))) return;
  const task = appStore().getState().activeTask;
  try {
    await runCommands.cancel(task?.batchId, task?.batchName);
  } catch (error) {
    log("error", `Failed to cancel: ${errorText(error)}`);
  }
}
