// What the results screen says about a batch: the counts, the heading and summary line, the
// preview's grouping and heading, and when "Retry failed" may run. No React.

import type { CoreRecord, ProcessingStats } from "../state/types";
import { formatCost } from "./progressRules";

export const PREVIEW_GROUPS_SHOWN = 10;
export const RETRY_BUSY_TOOLTIP = "Available when the batch in progress finishes";
export const RETRY_FALSE_TEXT =
  "Could not retry these files. Check that the original files are still in their folder, or select the source folder again.";
export const RETRY_ERROR_TEXT = "Could not retry these files. Please try selecting the source folder again.";
export const SOURCE_PICK_FAILED_TEXT = "Could not open that folder. Please try selecting it again.";

/** The fields of a page record the screens read; the rest travel untouched. */
export interface ResultRecord extends CoreRecord {
  fileId?: string;
  fileName?: string;
  transcription?: string;
  pageNumber?: number;
  parentFileName?: string;
  thumbnail?: string;
  stoppedEarly?: string;
}

interface ManifestFileView {
  status?: string;
  error?: string;
}

export interface BatchView {
  id?: string;
  name?: string;
  files?: ManifestFileView[];
}

export interface ResultCounts {
  transcribed: number;
  stoppedEarly: number;
  failed: number;
  runFailed: boolean;
  /** The first file error, shown under the heading of a failed run. */
  firstError: string | null;
}

export function resultCounts(
  results: readonly ResultRecord[],
  stats: ProcessingStats | null,
  batch: BatchView | null,
): ResultCounts {
  const files = Array.isArray(batch?.files) ? batch!.files : [];
  const errorFiles = files.filter((file) => file?.status === "error");
  const stoppedEarly = results.filter((record) => Boolean(record.stoppedEarly)).length;
  // Statistics of another batch (a run that ended before this batch was opened) say nothing here.
  const failed = stats && batch?.id !== undefined && stats.batchId === batch.id ? stats.failed : errorFiles.length;
  const runFailed = results.length === 0 && errorFiles.length > 0;
  const error = errorFiles.find((file) => typeof file.error === "string" && file.error !== "")?.error ?? null;
  return {
    transcribed: results.length - stoppedEarly,
    stoppedEarly,
    failed,
    runFailed,
    firstError: runFailed && error !== null ? error.replace(/^Error: /, "") : null,
  };
}

export function resultsHeading(counts: ResultCounts): string {
  if (counts.runFailed) return "Transcription Failed";
  if (counts.stoppedEarly > 0) return "Check the pages that stopped early";
  return "Transcription Complete";
}

/** "{s}s" below a minute, else "{m}m {s}s"; null without a start time. A run that took any time
 * at all shows at least "1s": "0s" after a short run read as if nothing had run. */
export function formatDuration(stats: ProcessingStats | null, now: number): string | null {
  if (!stats || !(stats.startTime > 0)) return null;
  const elapsed = (stats.endTime ?? now) - stats.startTime;
  const seconds = elapsed > 0 ? Math.max(1, Math.floor(elapsed / 1000)) : 0;
  if (seconds < 60) return `${seconds}s`;
  return `${Math.floor(seconds / 60)}m ${seconds % 60}s`;
}

/** The parts of the line under the heading, in order. */
export function summaryParts(counts: ResultCounts, stats: ProcessingStats | null, now: number): string[] {
  const parts = [`${counts.transcribed} transcribed`];
  if (counts.stoppedEarly > 0) parts.push(`${counts.stoppedEarly} stopped early`);
  if (counts.failed > 0) parts.push(`${counts.failed} failed`);
  const duration = formatDuration(stats, now);
  if (duration) parts.push(duration);
  if ((stats?.totalCost ?? 0) > 0) parts.push(`${formatCost(stats!.totalCost)} cost`);
  return parts;
}

export interface ResultGroup {
  name: string;
  pages: ResultRecord[];
  stoppedEarly: number;
}

/** Results grouped by their document (the file name for images), in order of first appearance. */
export function groupResults(results: readonly ResultRecord[]): ResultGroup[] {
  const groups = new Map<string, ResultGroup>();
  for (const record of results) {
    const name = record.parentFileName || record.fileName || "";
    let group = groups.get(name);
    if (!group) groups.set(name, (group = { name, pages: [], stoppedEarly: 0 }));
    group.pages.push(record);
    if (record.stoppedEarly) group.stoppedEarly += 1;
  }
  return [...groups.values()];
}

/** The first groups, plus every later group with a page that stopped early. */
export function previewGroups(groups: readonly ResultGroup[]): ResultGroup[] {
  return groups.filter((group, index) => index < PREVIEW_GROUPS_SHOWN || group.stoppedEarly > 0);
}

export function previewHeading(totalGroups: number, shownGroups: number): string {
  if (shownGroups > PREVIEW_GROUPS_SHOWN) {
    return "Transcription Preview - First 10 files and all pages that stopped early";
  }
  if (totalGroups > PREVIEW_GROUPS_SHOWN) return `Transcription Preview - First 10 transcriptions of ${totalGroups}`;
  return "Transcription Preview";
}

/** What a group row says beside its name: the page count and how many stopped early. */
export function groupNotes(group: ResultGroup): string[] {
  const notes: string[] = [];
  if (group.pages.length > 1) notes.push(`(${group.pages.length} pages)`);
  if (group.stoppedEarly === 1) notes.push("Stopped early");
  else if (group.stoppedEarly > 1) notes.push(`${group.stoppedEarly} stopped early`);
  return notes;
}

/** A page's label inside its group; the position stands in for a missing page number. */
export function pageLabel(group: ResultGroup, index: number): string {
  const record = group.pages[index];
  let label = group.pages.length > 1 ? `Page ${record.pageNumber ?? index + 1}` : "";
  if (record.stoppedEarly) label += label ? " · Stopped early" : "Stopped early";
  return label;
}

export const PREVIEW_LINES = 3;

export function firstLines(text: string | undefined, count = PREVIEW_LINES): string {
  return (text ?? "").split("\n").slice(0, count).join("\n");
}

export interface RetryState {
  shown: boolean;
  disabled: boolean;
  label: string;
  tooltip?: string;
}

/** "Retry failed" is offered for a failed run whose source folder is known. */
export function retryState(state: {
  runFailed: boolean;
  sourceKnown: boolean;
  retrying: boolean;
  runAlive: boolean;
  taskShown: boolean;
}): RetryState {
  const disabled = state.retrying || state.runAlive || state.taskShown;
  return {
    shown: state.runFailed && state.sourceKnown,
    disabled,
    label: state.retrying ? "Retrying\u2026" : "Retry failed",
    tooltip: disabled ? RETRY_BUSY_TOOLTIP : undefined,
  };
}

/** A new batch carries its default name; the screen opens the name field for it at once. */
export function hasDefaultBatchName(name: string | undefined): boolean {
  return typeof name === "string" && name.startsWith("Batch ");
}
