// The search bar's and results panel's rules, apart from React: labels, the progress line,
// sorting clicks, range selection and keyboard moves.

import { countOf } from "../../shell/counts";
import { pdfCount } from "../libraryRules";
import type { LibraryFolder } from "../types";
import type { LibrarySearchState, ScopeSelection, ScopeSubfolder, SearchSort, SortKey, StoredScope } from "./types";

export const MIN_QUERY_LENGTH = 3;
export const ROW_HEIGHT = 56;
/** Rows drawn beyond the visible part, above and below. */
export const OVERSCAN_ROWS = 6;
export const ALL_LIBRARIES = "__all__";


/** "{s}s" under a minute, else "{m}m" or "{m}m {s}s". */
export function formatDuration(ms: number): string {
  const seconds = Math.max(0, Math.round(ms / 1000));
  if (seconds < 60) return `${seconds}s`;
  const rest = seconds % 60;
  return rest === 0 ? `${Math.floor(seconds / 60)}m` : `${Math.floor(seconds / 60)}m ${rest}s`;
}

/** scanned ÷ total capped at 1; 0 while the total is unknown. */
export function progressFraction(state: LibrarySearchState): number {
  return state.totalDocs > 0 ? Math.min(1, state.scanned / state.totalDocs) : 0;
}

export function elapsedMs(state: LibrarySearchState, now: number): number {
  return (state.completedAt ?? now) - state.startedAt;
}

/** The line under the header while a search runs. */
export function progressLine(state: LibrarySearchState, now: number): string {
  const known = state.totalDocs > 0;
  let line =
    state.phase === "index"
      ? known
        ? `Loading index · ${state.scanned} of ${countOf(state.totalDocs, "shard")}`
        : "Loading index…"
      : known
        ? `Scanning ${state.scanned} of ${pdfCount(state.totalDocs)}`
        : "Scanning library…";
  if (known) line += ` · ${Math.round(progressFraction(state) * 100)}%`;
  const elapsed = elapsedMs(state, now);
  if (state.scanned > 0 && state.scanned < state.totalDocs) {
    line += ` · ~${formatDuration((elapsed / state.scanned) * (state.totalDocs - state.scanned))} left`;
  }
  return `${line} · ${formatDuration(elapsed)} elapsed`;
}

/** The header after the quoted query: "- {N} results" and how the run stands. */
export function resultsSummary(state: LibrarySearchState, now: number): string {
  let text = `- ${countOf(state.resultCount, "result")}`;
  if (state.isSearching) text += " (searching…)";
  else if (state.searchStopped) text += " (stopped)";
  if (!state.isSearching) text += ` · Scanned ${pdfCount(state.scanned)} in ${formatDuration(elapsedMs(state, now))}`;
  return text;
}

/** Clicking a column: another column sorts by it ascending; the sorted one turns ascending into
 *  descending and descending back into arrival order. */
export function nextSort(sort: SearchSort, clicked: SortKey): SearchSort {
  if (sort.key !== clicked) return { key: clicked, dir: "asc" };
  return sort.dir === "asc" ? { key: clicked, dir: "desc" } : { key: "arrival", dir: "asc" };
}

export function sortMark(sort: SearchSort, key: SortKey): string {
  if (sort.key !== key) return "";
  return sort.dir === "asc" ? " ▲" : " ▼";
}

/** The scope button's text. */
export function scopeButtonLabel(selection: ScopeSelection, libraries: LibraryFolder[]): string {
  const chosen = selection.libraryIds.length;
  const subfolderCounts = selection.libraryIds.map((id) => selection.subfoldersByLibrary[id]?.length ?? 0);
  const anySubfolder = subfolderCounts.some((count) => count > 0);
  if (chosen === 0) return "No libraries";
  if (chosen === libraries.length && !anySubfolder) return "All libraries";
  if (chosen === 1) {
    const name = libraries.find((library) => library.id === selection.libraryIds[0])?.name ?? "1 library";
    return subfolderCounts[0] > 0 ? `${name} · ${countOf(subfolderCounts[0], "subfolder")}` : name;
  }
  return `${chosen} libraries${anySubfolder ? " · scoped" : ""}`;
}

/** The search box's placeholder for the selection. */
export function searchPlaceholder(selection: ScopeSelection): string {
  if (selection.libraryIds.length > 1) return `Search ${selection.libraryIds.length} libraries… (Enter to run)`;
  const subfolders = selection.libraryIds.length === 1 ? selection.subfoldersByLibrary[selection.libraryIds[0]] ?? [] : [];
  if (subfolders.length === 1) return `Search in "${subfolders[0]}"… (Enter to run)`;
  if (subfolders.length > 1) return `Search in ${subfolders.length} subfolders… (Enter to run)`;
  return "Search this library… (Enter to run)";
}

/** The selection a stored scope gives: its libraries that still exist (all when none does) and
 *  their non-empty subfolder lists, in registry order. */
export function restoreScope(stored: unknown, libraries: LibraryFolder[]): ScopeSelection {
  const scope = stored as Partial<StoredScope> | null;
  const ids = new Set(Array.isArray(scope?.libraryIds) ? scope.libraryIds : []);
  let libraryIds = libraries.filter((library) => ids.has(library.id)).map((library) => library.id);
  if (libraryIds.length === 0) libraryIds = libraries.map((library) => library.id);
  const subfoldersByLibrary: Record<string, string[]> = {};
  for (const id of libraryIds) {
    const list = scope?.subfoldersByLibrary?.[id];
    if (Array.isArray(list) && list.length > 0) subfoldersByLibrary[id] = list.filter((name) => typeof name === "string");
  }
  return { libraryIds, subfoldersByLibrary };
}

/** The selection as "lastLibrarySearchScope" stores it. */
export function storedScope(selection: ScopeSelection): StoredScope {
  const lists = Object.entries(selection.subfoldersByLibrary).filter(([, list]) => list.length > 0);
  return { libraryIds: selection.libraryIds, subfoldersByLibrary: lists.length > 0 ? Object.fromEntries(lists) : null };
}

/** `ordered` with the items from `anchor` to `index` (inclusive, in list order) set to `on`;
 *  the result keeps the list's order. */
export function setRange(ordered: string[], chosen: string[], anchor: number, index: number, on: boolean): string[] {
  const [from, to] = anchor < index ? [anchor, index] : [index, anchor];
  const changed = new Set(ordered.slice(from, to + 1));
  const kept = new Set(chosen);
  for (const item of changed) {
    if (on) kept.add(item);
    else kept.delete(item);
  }
  return ordered.filter((item) => kept.has(item));
}

/** The PDFs below the chosen subfolders; null when any of their counts is unknown. */
export function chosenCount(chosen: string[], subfolders: ScopeSubfolder[] | undefined): number | null {
  if (!subfolders) return null;
  let sum = 0;
  for (const name of chosen) {
    const count = subfolders.find((subfolder) => subfolder.name === name)?.count;
    if (count === null || count === undefined) return null;
    sum += count;
  }
  return sum;
}

/** The count in brackets after a library's name in the picker. */
export function libraryCountLabel(chosen: number | null, total: number | undefined, anyChosen: boolean): string {
  if (anyChosen && chosen !== null && total !== undefined) return ` (${chosen} of ${total})`;
  if (anyChosen && chosen !== null) return ` (${chosen})`;
  if (total !== undefined) return ` (${total})`;
  return "";
}

/** The row a key moves to from `current` among `count` rows; null for any other key. */
export function movedRow(key: string, current: number, count: number): number | null {
  if (count === 0) return null;
  if (key === "ArrowUp" || key === "ArrowLeft") return Math.max(0, current - 1);
  if (key === "ArrowDown" || key === "ArrowRight") return Math.min(count - 1, current < 0 ? 0 : current + 1);
  return null;
}

/** The rows to draw for a scroll position: [first, last) with the extra rows around them. */
export function visibleRows(scrollTop: number, height: number, count: number): [number, number] {
  const first = Math.max(0, Math.floor(scrollTop / ROW_HEIGHT) - OVERSCAN_ROWS);
  const last = Math.min(count, Math.ceil((scrollTop + height) / ROW_HEIGHT) + OVERSCAN_ROWS);
  return [first, Math.max(first, last)];
}

/** The snippet split at ⟦ and ⟧ into plain and marked parts. */
export function markedParts(context: string): { text: string; marked: boolean }[] {
  const parts: { text: string; marked: boolean }[] = [];
  const pattern = /⟦([^⟧]*)⟧/g;
  let last = 0;
  for (let match = pattern.exec(context); match; match = pattern.exec(context)) {
    if (match.index > last) parts.push({ text: context.slice(last, match.index), marked: false });
    parts.push({ text: match[1], marked: true });
    last = match.index + match[0].length;
  }
  if (last < context.length) parts.push({ text: context.slice(last), marked: false });
  return parts;
}

/** Characters a row keeps before the match, so the match stays in sight in two lines. */
export const ROW_CONTEXT_BEFORE = 40;

/** The snippet's parts as a row shows them: what comes before the match cut to its last
 *  ROW_CONTEXT_BEFORE characters at a word start, after "…". */
export function rowParts(context: string): { text: string; marked: boolean }[] {
  const parts = markedParts(context);
  const before = parts[0];
  if (!before || before.marked || before.text.length <= ROW_CONTEXT_BEFORE) return parts;
  const tail = before.text.slice(-ROW_CONTEXT_BEFORE);
  const space = tail.indexOf(" ");
  return [{ text: `…${space >= 0 ? tail.slice(space + 1) : tail}`, marked: false }, ...parts.slice(1)];
}

/** The folder part of a relative path ("" for a file at the root). */
export function folderOf(relativePath: string): string {
  const slash = relativePath.lastIndexOf("/");
  return slash < 0 ? "" : relativePath.slice(0, slash);
}
