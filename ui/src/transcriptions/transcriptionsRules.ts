// My Transcriptions' texts and selection: plain functions, no React.

import { remoteProgressLine } from "../processing/jobsEvents";
import type { RemoteProgress } from "../state/types";
import type { BatchRow } from "./types";

export interface Selection {
  selected: ReadonlySet<string>;
  /** The row clicked last, where a Shift-click range starts. */
  anchor: string | null;
}

/**
 * A click on a row's box toggles it; with Shift held after another click, every row from the
 * last clicked one to this one (both included, in list order) takes this row's new state.
 */
export function clickSelection(selection: Selection, ids: readonly string[], id: string, shift: boolean): Selection {
  const next = new Set(selection.selected);
  const on = !next.has(id);
  const from = selection.anchor === null ? -1 : ids.indexOf(selection.anchor);
  const to = ids.indexOf(id);
  if (shift && from >= 0 && to >= 0) {
    const [low, high] = from <= to ? [from, to] : [to, from];
    for (const rowId of ids.slice(low, high + 1)) {
      if (on) next.add(rowId);
      else next.delete(rowId);
    }
  } else if (on) next.add(id);
  else next.delete(id);
  return { selected: next, anchor: id };
}

/** Keeps only the ids still listed (after a reload). */
export function keepListed(selection: Selection, ids: readonly string[]): Selection {
  const listed = new Set(ids);
  const selected = new Set([...selection.selected].filter((id) => listed.has(id)));
  return { selected, anchor: selection.anchor && listed.has(selection.anchor) ? selection.anchor : null };
}

/** The row's date: numeric year, short month, numeric day, two-digit hour and minute. */
export function rowDate(createdAt: string, locale?: string): string {
  const date = new Date(createdAt);
  if (Number.isNaN(date.getTime())) return createdAt;
  return date.toLocaleString(locale, { year: "numeric", month: "short", day: "numeric", hour: "2-digit", minute: "2-digit" });
}

function remoteModel(row: BatchRow): string | null {
  const model = row.remote?.model;
  return typeof model === "string" ? model : null;
}

/** "{created} • {completed}/{total} files", then the cost and the batch job's model. */
export function rowInfoLine(row: BatchRow, locale?: string): string {
  let line = `${rowDate(row.createdAt, locale)} • ${row.completedCount}/${row.fileCount} files`;
  if (row.totalCost !== undefined && row.totalCost > 0) line += ` • $${row.totalCost.toFixed(4)}`;
  if (row.remote) line += ` • batch job, ${remoteModel(row) ?? "unknown model"}`;
  return line;
}

function requestCount(row: BatchRow): number {
  const count = row.remote?.requestCount;
  return typeof count === "number" ? count : 0;
}

/** The progress line of a batch waiting at the provider; null for other batches. */
export function rowProgressLine(row: BatchRow, progress: RemoteProgress | undefined, now = Date.now()): string | null {
  if (row.status !== "submitted" || !row.remote) return null;
  if (progress) return remoteProgressLine(progress, now);
  return `${requestCount(row)} requests sent · checking… · usually within an hour, 24 hours at most`;
}

/** "Delete {n} batch" or "batches", "? This action cannot be undone." */
export function deleteSeveralQuestion(n: number): string {
  return `Delete ${n} batch${n > 1 ? "es" : ""}? This action cannot be undone.`;
}

export function deleteOneQuestion(name: string): string {
  return `Delete "${name}"? This cannot be undone.`;
}

export function stopJobQuestion(name: string): string {
  return (
    "Stop this batch job?\n\n" +
    `The provider stops working on "${name}". Pages it already finished are still saved here, ` +
    "and you can send the rest again with Retry failed."
  );
}

/** Whether the row is the one the status icon marks done, failed or waiting. */
export function statusIcon(status: string): "done" | "failed" | "waiting" | "document" {
  if (status === "completed") return "done";
  if (status === "error") return "failed";
  if (status === "processing" || status === "paused" || status === "submitted") return "waiting";
  return "document";
}
