// The batch clean-up's texts and rules, apart from React: the dialog's lines, the live run's
// panel, and the summary cards of batches sent as provider jobs.

import { formatDuration } from "../search/searchRules";
import type { CleanupScopeRequest, CleanupUploads, LiveRunState, RemoteCleanupRecord } from "./types";

export const DEFAULT_BUDGET = "1.00";

const plural = (count: number, one: string, many: string) => `${count} ${count === 1 ? one : many}`;
const money4 = (dollars: number) => `$${dollars.toFixed(4)}`;
const money2 = (dollars: number) => `$${dollars.toFixed(2)}`;

/** The provider as the cards name it. */
export function batchProviderName(provider: string): string {
  if (provider === "anthropic") return "Anthropic";
  if (provider === "google") return "Google";
  return provider;
}

/** A budget typed in the dialog, or null when it is not a positive amount. */
export function parseBudget(text: string): number | null {
  const value = Number(text.trim());
  return text.trim() !== "" && Number.isFinite(value) && value > 0 ? value : null;
}

// --- the form ---

export function aboutLine(fileCount: number, provider: string, skipCleaned: boolean): string {
  return (
    `About to clean ${plural(fileCount, "PDF", "PDFs")} using ${provider}. Each page is sent with its image. ` +
    `Pages already cleaned will ${skipCleaned ? "be skipped" : "be re-cleaned"}.`
  );
}

export const findingLine = (found: number) => `Finding PDFs… ${found} so far.`;

/** The estimate with what it means; a line still in progress ("…") stands alone. */
export function estimateSentence(line: string, batch: boolean): string {
  if (line.endsWith("…")) return line;
  return `${line}${batch ? " at batch prices" : ""}. Approximate, from each page's OCR text length.`;
}

export function waitingJobsLine(count: number): string {
  return count === 1
    ? "1 batch job for this library is still waiting at the provider."
    : `${count} batch jobs for this library are still waiting at the provider.`;
}

export interface ProviderReadiness {
  provider: string | null; // null: none configured
  providerLabel: string;
  hasKey: boolean;
  isLocal: boolean;
}

/** The form's warning, when one is needed. */
export function providerWarning(ready: ProviderReadiness): string | null {
  if (!ready.provider) return "No provider configured. Open Settings to choose one.";
  if (ready.isLocal) {
    return `${ready.providerLabel} doesn't return per-call cost - the budget cap will not stop the run automatically. Cancel manually if needed.`;
  }
  if (!ready.hasKey) return `Add a ${ready.providerLabel} API key in Settings before running cleanup.`;
  return null;
}

export function budgetHint(batch: boolean, estimateOverBudget: boolean): string {
  if (!batch) return "Stops automatically when running spend reaches this cap.";
  return estimateOverBudget
    ? "The estimate is over this cap. Raise the cap or select fewer files."
    : "A batch job is checked against the estimate before it is sent; it cannot stop part way.";
}

export interface StartCheck {
  liveRunning: boolean;
  sending: boolean;
  fileCount: number;
  budget: number | null;
  batch: boolean;
  estimate: number | null;
  ready: ProviderReadiness;
}

export function canStart(check: StartCheck): boolean {
  if (check.liveRunning || check.sending || check.fileCount === 0 || check.budget === null) return false;
  if (check.batch && check.estimate !== null && check.estimate > check.budget) return false;
  if (!check.ready.provider) return false;
  return check.ready.hasKey || check.ready.isLocal;
}

export const startLabel = (batch: boolean, budget: number | null) =>
  batch ? "Send batch" : `Start (cap ${money2(budget ?? 0)})`;

// --- the live run's panel ---

export function liveHeadline(run: LiveRunState): string {
  const head =
    run.status === "running"
      ? "Running…"
      : run.status === "budget-reached"
        ? `Hit ${money2(run.budgetUsd)} cap`
        : run.status === "cancelled"
          ? "Cancelled"
          : run.status === "error"
            ? "Failed"
            : "Done";
  return `${head} ${run.label}`;
}

export const liveModelLine = (run: LiveRunState, providerLabel: string) =>
  `${providerLabel} · ${run.model} · ${run.mode === "text" ? "text only" : "text + image"}`;

export function livePagesLine(run: LiveRunState, elapsedMs: number): string {
  const p = run.progress;
  let line = `${p.pagesProcessed} / ${p.pagesTotal}`;
  if (p.pagesFailed > 0) line += ` · ${p.pagesFailed} failed`;
  if ((p.pagesShort ?? 0) > 0) line += ` · ${p.pagesShort} may be incomplete`;
  if (run.status === "running" && p.pagesProcessed > 0 && p.pagesProcessed < p.pagesTotal) {
    line += ` · ~${formatDuration((elapsedMs / p.pagesProcessed) * (p.pagesTotal - p.pagesProcessed))} left`;
  }
  if (elapsedMs > 0) line += ` · ${formatDuration(elapsedMs)} elapsed`;
  return line;
}

export function liveSpendLine(run: LiveRunState): string {
  const p = run.progress;
  let line = `${money4(p.accumulatedCostUsd)} / ${money2(run.budgetUsd)}`;
  if (p.pagesCleaned > 0) line += ` · avg ${money4(p.accumulatedCostUsd / p.pagesCleaned)}/page`;
  return line;
}

export function liveCurrentLine(run: LiveRunState): string | null {
  if (run.status !== "running" || !run.progress.currentFile) return null;
  return `${run.progress.currentFile}${run.progress.currentPage ? ` · page ${run.progress.currentPage}` : ""}`;
}

export function liveProblemLine(run: LiveRunState): string | null {
  if (run.errorMessage) return run.errorMessage;
  if (run.progress.pagesFailed > 0) return `${run.progress.pagesFailed} pages failed. ${run.progress.lastError ?? ""}`.trim();
  return null;
}

// --- the summary cards ---

export const cardTitle = (record: RemoteCleanupRecord) => `Batch cleanup: ${record.label}`;
export const cardSubtitle = (record: RemoteCleanupRecord, started: string) => `${record.model} · started ${started}`;

/** Distinct pages among the items. */
export function pagesSent(record: RemoteCleanupRecord): number {
  return new Set(Object.values(record.items).map((item) => `${item.docHash}:${item.pageNumber}`)).size;
}

const jobsBack = (record: RemoteCleanupRecord) => record.jobs.filter((job) => job.imported).length;

export function cardStatus(record: RemoteCleanupRecord, uploads: CleanupUploads): string {
  const provider = batchProviderName(record.provider);
  const sent = pagesSent(record);
  const planned = record.pagesPlanned ?? sent;
  if (record.uploading) {
    const mine = uploads[record.id];
    if (mine) {
      return `Sending to ${provider}: ${mine.prepared} of ${mine.total} pages prepared, ${record.jobs.length} jobs sent. Keep this tab open until every page is sent.`;
    }
    return `Sending to ${provider}: ${sent} of ${planned} pages sent so far.`;
  }
  const stoppedPrefix = record.stopped ? `Sending stopped after ${sent} of ${planned} pages. ` : "";
  if (record.finishedAt) {
    if (record.stopped && sent === 0) return "Sending stopped before any pages were sent. Batch clean the folder again to send them.";
    if (record.stopped) {
      return `${stoppedPrefix}Every job that was sent is back. Batch clean the folder again to send the rest; pages already cleaned are skipped.`;
    }
    return `Finished: all ${sent} pages are back.`;
  }
  return `${stoppedPrefix}Waiting at ${provider}: ${jobsBack(record)} of ${record.jobs.length} jobs back.`;
}

export function cardCounts(record: RemoteCleanupRecord): string {
  let line = `${record.cleaned} cleaned`;
  if (record.failed > 0) line += ` · ${record.failed} failed`;
  line += ` · ${money2(record.costUsd)}`;
  if (record.estimatedCostUsd !== undefined) line += ` of about ${money2(record.estimatedCostUsd)}`;
  return line;
}

export function cardProblem(record: RemoteCleanupRecord): string | null {
  if (!record.lastError || (record.failed === 0 && record.finishedAt)) return null;
  return `Last problem: ${record.lastError}`;
}

/** The card's bar as done ÷ total, or null when finished. */
export function cardProgress(record: RemoteCleanupRecord, uploads: CleanupUploads): { done: number; total: number } | null {
  if (record.finishedAt) return null;
  const mine = uploads[record.id];
  if (record.uploading && mine) return { done: mine.prepared, total: mine.total };
  const sent = pagesSent(record);
  if (record.uploading) return { done: sent, total: record.pagesPlanned ?? sent };
  return { done: record.cleaned + record.failed, total: sent };
}

export const stopQuestion = (record: RemoteCleanupRecord) =>
  `Stop ${plural(record.jobs.filter((job) => !job.imported).length, "waiting job", "waiting jobs")}?`;

// --- the browser's selection ---

/** The folders ("d:{subpath}") and files ("f:{relativePath}") of a selection, or null when empty. */
export function selectionScope(libraryId: string, keys: ReadonlySet<string>): CleanupScopeRequest | null {
  const folders = [...keys].filter((key) => key.startsWith("d:")).map((key) => key.slice(2));
  const files = [...keys].filter((key) => key.startsWith("f:")).map((key) => key.slice(2));
  return folders.length + files.length === 0 ? null : { libraryId, folders, files };
}

/** "Batch clean 2 folders, 1 file". */
export function selectionButtonLabel(scope: CleanupScopeRequest): string {
  const parts = [];
  if (scope.folders.length > 0) parts.push(plural(scope.folders.length, "folder", "folders"));
  if (scope.files.length > 0) parts.push(plural(scope.files.length, "file", "files"));
  return `Batch clean ${parts.join(", ")}`;
}
