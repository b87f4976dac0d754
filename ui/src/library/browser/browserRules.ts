// The browser's rules apart from React: sizes, the clean-up status of file and folder rows, the
// order rows are shown in, and what a Shift-click selects.

import { countOf } from "../../shell/counts";
import type { BrowseFileRow, BrowseSubfolder, FolderTally } from "../viewer/types";

const KIB = 1024;
const MIB = KIB * 1024;
const GIB = MIB * 1024;

/** "{n} B", "{n} KB" (whole), "{n.n} MB", else "{n.nn} GB". */
export function formatSize(bytes: number): string {
  if (bytes < KIB) return `${bytes} B`;
  if (bytes < MIB) return `${Math.round(bytes / KIB)} KB`;
  if (bytes < GIB) return `${(bytes / MIB).toFixed(1)} MB`;
  return `${(bytes / GIB).toFixed(2)} GB`;
}

export type StatusTone = "muted" | "partial" | "complete";

export interface RowStatus {
  text: string;
  title: string;
  tone: StatusTone;
  /** The folder's bar, 0 to 1, when it has one. */
  bar?: number;
}

/** A file row's clean-up status from its pages with text and its cleaned pages. */
export function fileStatus(textPages: number | null | undefined, cleaned: number): RowStatus {
  if (textPages === null || textPages === undefined) {
    return { text: "Not indexed", title: 'Run "Build cache" on the library to enable cleanup status', tone: "muted" };
  }
  if (textPages === 0) return { text: "No text", title: "This PDF has no text to clean", tone: "muted" };
  if (cleaned === 0) return { text: `0 / ${textPages} cleaned`, title: "No AI cleanups yet", tone: "muted" };
  if (cleaned >= textPages) return { text: `${cleaned} / ${textPages} cleaned`, title: "All pages cleaned", tone: "complete" };
  return { text: `${cleaned} / ${textPages} cleaned`, title: "Partially cleaned", tone: "partial" };
}

/** A folder row's clean-up status; null when none of its PDFs is cleaned or partly cleaned. */
export function folderStatus(tally: FolderTally | undefined, pdfCount: number | null): RowStatus | null {
  if (!tally || (tally.cleaned === 0 && tally.partly === 0)) return null;
  const total = Math.max(pdfCount ?? 0, tally.counted);
  if (tally.cleaned >= total) {
    return { text: "All cleaned", title: "Every PDF in this folder has all its pages cleaned.", tone: "complete" };
  }
  let title = `${tally.cleaned} of ${countOf(total, "PDF")} ${tally.cleaned === 1 ? "has all its" : "have all their"} pages cleaned.`;
  if (tally.partly === 1) title += " 1 more is partly cleaned.";
  else if (tally.partly > 1) title += ` ${tally.partly} more are partly cleaned.`;
  return {
    text: `${tally.cleaned} of ${total} cleaned`,
    title,
    tone: "partial",
    bar: (tally.cleaned + tally.partly / 2) / total,
  };
}

/** Names in the user's locale order, numbers by value (Issue 2 before Issue 10). */
const collator = new Intl.Collator(undefined, { numeric: true, sensitivity: "base" });
export const byName = (a: { name: string }, b: { name: string }) => collator.compare(a.name, b.name);

export const folderKey = (folder: BrowseSubfolder) => `d:${folder.subpath}`;
export const fileKey = (file: BrowseFileRow) => `f:${file.relativePath}`;

/** Every row's selection key in display order: folders, then files. */
export function displayKeys(folders: BrowseSubfolder[], files: BrowseFileRow[]): string[] {
  return [...folders.map(folderKey), ...files.map(fileKey)];
}

/**
 * The selection after a click on `key`. A plain click toggles the row; a Shift-click after an
 * earlier click gives every row between the two (in display order) the clicked row's new state.
 */
export function clickSelection(selected: ReadonlySet<string>, order: string[], key: string, anchor: string | null, shift: boolean): Set<string> {
  const next = new Set(selected);
  const selecting = !selected.has(key);
  const from = anchor === null ? -1 : order.indexOf(anchor);
  const to = order.indexOf(key);
  if (!shift || from < 0 || to < 0) {
    if (selecting) next.add(key);
    else next.delete(key);
    return next;
  }
  const [low, high] = from < to ? [from, to] : [to, from];
  for (let index = low; index <= high; index += 1) {
    if (selecting) next.add(order[index]);
    else next.delete(order[index]);
  }
  return next;
}

/** "Batch clean {N folders}, {N files}" with the parts that are not empty. */
export function selectionCounts(selected: ReadonlySet<string>): { folders: number; files: number } {
  let folders = 0;
  let files = 0;
  for (const key of selected) {
    if (key.startsWith("d:")) folders += 1;
    else files += 1;
  }
  return { folders, files };
}

export function batchCleanLabel(selected: ReadonlySet<string>): string {
  const { folders, files } = selectionCounts(selected);
  const parts = [folders > 0 ? countOf(folders, "folder") : "", files > 0 ? countOf(files, "file") : ""].filter(Boolean);
  return `Batch clean ${parts.join(", ")}`;
}

/** The folder part of a relative path ("" at the root). */
export function folderOfPath(relativePath: string): string {
  const slash = relativePath.lastIndexOf("/");
  return slash < 0 ? "" : relativePath.slice(0, slash);
}
