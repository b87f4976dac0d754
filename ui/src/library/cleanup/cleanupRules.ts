// The "AI Cleanup" dialog's texts apart from React.

import type { CleanupRecord } from "../viewer/types";

/** Below this share of the OCR's words a clean-up may have lost part of the page. */
export const SHORT_CLEANUP_RATIO = 0.6;

export const dollars = (cost: number) => `$${cost.toFixed(4)}`;

/** The line under the title: the record's model and cost, or that there is none, and the dialog's last cost. */
export function cleanupSubtitle(record: CleanupRecord | null, lastRunCost: number | null): string {
  let text = "No cleanup yet for this page";
  if (record) {
    text = record.model;
    if (record.mode === "text") text += " · Text only";
    if (typeof record.cost === "number") text += ` · ${dollars(record.cost)}`;
  }
  if (lastRunCost !== null) text += ` · ${dollars(lastRunCost)}`;
  return text;
}

/** The warning under a short clean-up, or null. */
export function shortCleanupNotice(lengthRatio: number | null, transcription: boolean): string | null {
  if (transcription || lengthRatio === null || lengthRatio >= SHORT_CLEANUP_RATIO) return null;
  const percent = Math.round(lengthRatio * 100);
  return `This cleanup has ${percent}% as many words as the original OCR, so part of the page may be missing. Compare it with the page, or run it again with another model.`;
}

/** "Cleaned page {n} of {file name}", with " (cost ${cost})" when a cost was reported. */
export function cleanedMessage(page: number, fileName: string, cost: number | undefined): string {
  return `Cleaned page ${page} of ${fileName}${typeof cost === "number" ? ` (cost ${dollars(cost)})` : ""}`;
}
