// The records the editor works on, as the core writes them, and what the editor's commands answer.

/** A line-box record: where each line of a page is (fractions 0 to 1 of the picture). */
export interface LineBoxRecord {
  source: string;
  frame?: Record<string, unknown>;
  lines: { text: string; box?: [number, number, number, number]; source?: string }[];
}

/** One page of the batch: its primary transcription. */
export interface PageRecord {
  fileId: string;
  fileName: string;
  transcription: string;
  model: string;
  provider: string;
  timestamp: string;
  cost?: number;
  thumbnail?: string;
  sourceFileName?: string;
  pageNumber?: number;
  positions?: LineBoxRecord;
  stoppedEarly?: string;
  editedAt?: string;
}

/** Another model's transcription of a page, with the dialog's labels made by the core. */
export interface VersionRecord {
  versionId: string;
  fileId: string;
  model: string;
  provider: string;
  transcription: string;
  timestamp: string;
  cost?: number;
  positions?: LineBoxRecord;
  stoppedEarly?: string;
  costLabel?: string;
  timeLabel?: string;
}

export interface EditorBatch {
  batch: { id: string; name: string; provider: string };
  pages: PageRecord[];
}

export interface VersionsReply {
  versions: VersionRecord[];
  badge: number | null;
  primary: { costLabel: string; timeLabel: string } | null;
}

export interface CharRun {
  text: string;
  differs: boolean;
}

export interface DiffSide {
  start: number;
  length: number;
  text: string;
  chars?: CharRun[];
}

export interface DiffEntry {
  kind: "equal" | "deleted" | "inserted" | "changed";
  left?: DiffSide;
  right?: DiffSide;
}

/** A line over the shown picture: its four corners in the picture's pixels when it has a box. */
export interface OverlayLine {
  text: string;
  points?: [number, number][];
  source?: string;
}

export interface SearchHit {
  batchId: string;
  batchName: string;
  fileId: string;
  fileName: string;
  thumbnail: string;
  matchStart: number;
  matchLength: number;
  context: string;
  lineNumber: number;
  charInLine: number;
}

export interface HighlightRange {
  start: number;
  length: number;
}

/** Which picture of the page is shown: the source image, or the thumbnail of the image that was sent. */
export type ShownPicture = "source" | "sent";

/** What the right-hand side of the compare view holds. */
export interface CompareTarget {
  versionId: string; // "primary" for the page's own transcription
  model: string;
  timestamp: string;
  transcription: string;
  stoppedEarly?: string;
}

export interface LogLine {
  level: "info" | "success" | "warning" | "error";
  message: string;
}
