// The editor's rules that need no screen: zoom steps, the line list for box editing, counts and
// messages, which key moves where, and when a finished save may clear the "Modified" mark.

export const ZOOM_MIN = 50;
export const ZOOM_MAX = 500;
export const ZOOM_STEP = 25;
export const AUTOSAVE_DELAY_MS = 5000;
export const MIN_QUERY_LENGTH = 3;
export const MAX_RESULTS = 500;
/** A press and release closer than this is a click, not a drag. */
export const CLICK_SLOP_PX = 4;
/** A drawn box smaller than this on screen, in either direction, is ignored. */
export const MIN_BOX_PX = 3;

export function zoomIn(percent: number): number {
  return Math.min(ZOOM_MAX, percent + ZOOM_STEP);
}

export function zoomOut(percent: number): number {
  return Math.max(ZOOM_MIN, percent - ZOOM_STEP);
}

/** Wheel up zooms in. */
export function zoomByWheel(percent: number, deltaY: number): number {
  if (deltaY === 0) return percent;
  return deltaY < 0 ? zoomIn(percent) : zoomOut(percent);
}

export interface EditorLine {
  number: number; // 1-based line number in the text
  text: string; // trimmed
}

/** The lines of the text that are not blank; a line index means a place in this list. */
export function lineList(text: string): EditorLine[] {
  const lines: EditorLine[] = [];
  text.split("\n").forEach((line, index) => {
    const trimmed = line.trim();
    if (trimmed) lines.push({ number: index + 1, text: trimmed });
  });
  return lines;
}

/** The line index under the caret, or null on a blank line. */
export function lineIndexAtCaret(text: string, caret: number): number | null {
  const lineNumber = text.slice(0, caret).split("\n").length;
  const index = lineList(text).findIndex((line) => line.number === lineNumber);
  return index < 0 ? null : index;
}

export function countLabel(n: number, one: string, many: string): string {
  return `${n} ${n === 1 ? one : many}`;
}

export function lineCount(text: string): string {
  return countLabel(text === "" ? 0 : text.split("\n").length, "line", "lines");
}

export function matchCount(n: number): string {
  return countLabel(n, "match", "matches");
}

export function resultsNumber(n: number, capped: boolean): string {
  return capped ? "500+" : String(n);
}

/** "{n} result" or "{n} results" ("500+" when capped). */
export function resultsCount(n: number, capped: boolean): string {
  return `${resultsNumber(n, capped)} result${n === 1 && !capped ? "" : "s"}`;
}

export function foundMessage(n: number, capped: boolean, query: string): string {
  return `Found ${resultsCount(n, capped)} for "${query}"`;
}

export function noResultsMessage(query: string): string {
  return `No results found for "${query}" - try different keywords or use wildcards (*, ?)`;
}

/** The footer's hint. */
export function footerHint(hasPage: boolean, readOnly: boolean): string {
  if (!hasPage) return "Read only";
  return readOnly ? "Click to edit" : "\u2318/Ctrl+S to save";
}

export function paneTitle(kind: "Primary" | "Version", model: string | undefined): string {
  return `${kind}: ${model || "Unknown"}`;
}

/** A save clears the "Modified" mark only when nothing changed while it ran. */
export function modifiedAfterSave(editCounterAtStart: number, editCounterNow: number): boolean {
  return editCounterAtStart !== editCounterNow;
}

export type ArrowMove = "previous" | "next" | null;

/** Left and Up go back, Right and Down forward; never while typing or with a dialog open. */
export function arrowMove(key: string, blocked: { inField: boolean; dialogOpen: boolean }): ArrowMove {
  if (blocked.inField || blocked.dialogOpen) return null;
  if (key === "ArrowLeft" || key === "ArrowUp") return "previous";
  if (key === "ArrowRight" || key === "ArrowDown") return "next";
  return null;
}

/** The bar under the image for a selected line. */
export function boxBarHint(drawMode: boolean, hasBox: boolean): string {
  if (drawMode) return "Drag over the image where this line is written.";
  return hasBox ? "Drag the box or a corner to fix it." : "This line has no box.";
}

/** Whether a rectangle drawn on screen is big enough to keep. */
export function boxIsBigEnough(widthPx: number, heightPx: number): boolean {
  return Math.abs(widthPx) >= MIN_BOX_PX && Math.abs(heightPx) >= MIN_BOX_PX;
}

/** A box moved by (dx, dy), kept wholly inside the picture (fractions). */
export function moveBox(box: [number, number, number, number], dx: number, dy: number): [number, number, number, number] {
  const width = box[2] - box[0];
  const height = box[3] - box[1];
  const left = Math.min(Math.max(box[0] + dx, 0), 1 - width);
  const top = Math.min(Math.max(box[1] + dy, 0), 1 - height);
  return [left, top, left + width, top + height];
}

/** The box spanned by two corners, within the picture. */
export function boxFromCorners(a: [number, number], b: [number, number]): [number, number, number, number] {
  const clamp = (v: number) => Math.min(Math.max(v, 0), 1);
  return [clamp(Math.min(a[0], b[0])), clamp(Math.min(a[1], b[1])), clamp(Math.max(a[0], b[0])), clamp(Math.max(a[1], b[1]))];
}
