// What the processing view and the task bar say about a run: percentages, counters, the status
// lines, the Activity Log's recent entries and what the play button does. No React.

import type { ActiveTask, LogEntry, ProcessingStats, RetryWait } from "../state/types";

export const CANCELLING_TEXT = "Cancelling... stopping in-progress requests";
export const CANCEL_QUESTION = "Are you sure you want to cancel processing? Completed transcriptions will be saved.";
export const LOG_ENTRIES_SHOWN = 20;

/** completed / total as a whole percent, 0 without a total, never past 100. */
export function percentComplete(completed: number, total: number): number {
  if (!(total > 0)) return 0;
  return Math.min(100, Math.max(0, Math.round((completed / total) * 100)));
}

export function formatCost(cost: number): string {
  return `$${cost.toFixed(4)}`;
}

export interface Counter {
  label: string;
  value: string;
}

/** The counters under the progress bar; versions, failures and cost only when above 0. */
export function processingCounters(stats: ProcessingStats | null): Counter[] {
  const completed = stats?.completed ?? 0;
  const counters: Counter[] = [
    { label: completed === 1 ? "File" : "Files", value: String(completed) },
    { label: "Total", value: String(stats?.total ?? 0) },
  ];
  const versions = stats?.versionsCompleted ?? 0;
  if (versions > 0) counters.push({ label: versions === 1 ? "Version" : "Versions", value: String(versions) });
  if ((stats?.failed ?? 0) > 0) counters.push({ label: "Failed", value: String(stats!.failed) });
  if ((stats?.totalCost ?? 0) > 0) counters.push({ label: "Cost", value: formatCost(stats!.totalCost) });
  return counters;
}

/** "{message} · {file} · {n} s left" while the wait lasts, else null. */
export function retryWaitLine(wait: RetryWait | null, now: number): string | null {
  if (!wait || wait.until <= now) return null;
  const left = Math.ceil((wait.until - now) / 1000);
  return [wait.message, wait.fileName, `${left} s left`].filter(Boolean).join(" · ");
}

/** The newest entries first, at most `limit` of them. */
export function recentLogs(logs: readonly LogEntry[], limit = LOG_ENTRIES_SHOWN): LogEntry[] {
  return logs.slice(Math.max(0, logs.length - limit)).reverse();
}

/** "{completed} / {total}", then the failures and the cost when there are any. */
export function taskBarCounts(task: ActiveTask): string {
  const { completed, total, failed, totalCost } = task.progress;
  let text = `${completed} / ${total}`;
  if (failed > 0) text += ` (${failed} failed)`;
  if (totalCost > 0) text += ` · ${formatCost(totalCost)}`;
  return text;
}

/**
 * What the run is doing now, for the processing view and the task bar alike: the page the core
 * reports in flight (none once every started page is done), or the pause. Null when there is
 * nothing to say.
 */
export function runStatusLine(task: ActiveTask | null, cancelling: boolean): string | null {
  if (cancelling) return CANCELLING_TEXT;
  if (!task) return null;
  if (task.status === "paused") return task.currentFile ? `Paused: ${task.currentFile}` : "Paused";
  return task.currentFile ? `Processing: ${task.currentFile}` : null;
}

/**
 * What the pause/play button does: pause a running task; resume a paused one in the window when
 * its run is alive, else resume the batch from disk (a batch left unfinished last time).
 */
export type PlayAction = "pause" | "resume" | "resume-batch";

export function playAction(task: ActiveTask, runAlive: boolean): PlayAction {
  if (task.status === "processing") return "pause";
  return runAlive ? "resume" : "resume-batch";
}

export function playTooltip(task: ActiveTask, cancelling: boolean): string {
  if (cancelling) return "Cancelling...";
  return task.status === "processing" ? "Pause" : "Resume";
}

/** Closing the window asks first only while the task is actually processing. */
export function shouldHoldClose(task: ActiveTask | null): boolean {
  return task?.status === "processing";
}

export function couldNotResumeText(batchName: string): string {
  return `Could not resume "${batchName}". Source folder may need to be re-selected.`;
}
