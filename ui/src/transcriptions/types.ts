import type { BatchSummary } from "../bootstrap/commands";

/** What a row offers, in the order the core gives them. */
export type RowAction =
  | "view-progress"
  | "resume-task"
  | "retry-failed"
  | "resume"
  | "check-now"
  | "stop-job"
  | "export"
  | "rename"
  | "delete";

/** A saved batch as My Transcriptions lists it: the summary with the core's badge and buttons. */
export interface BatchRow extends BatchSummary {
  badge: string;
  actions: RowAction[];
  /** A run, send or import holds the batch in some window or process. */
  running: boolean;
}

export interface TranscriptionsListing {
  rows: BatchRow[];
  damaged: { id: string; reason: string }[];
  usage: { totalBatches: number; totalSize: number; text: string };
}
