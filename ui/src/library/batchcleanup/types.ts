// The batch clean-up as the core reports it: the app's live run, the records of batches sent
// as provider jobs, and this window's sending progress.

export type LiveRunStatus = "running" | "budget-reached" | "cancelled" | "done" | "error";

export interface LiveRunProgress {
  filesTotal: number;
  filesProcessed: number;
  pagesTotal: number;
  pagesProcessed: number;
  pagesCleaned: number;
  pagesFailed: number;
  pagesSkipped: number;
  pagesShort?: number;
  accumulatedCostUsd: number;
  budgetReached: boolean;
  currentFile?: string;
  currentPage?: number;
  lastError?: string;
}

export interface LiveRunState {
  libraryId: string;
  label: string;
  budgetUsd: number;
  mode: string;
  model: string;
  provider: string;
  fileCount: number;
  startedAt: string;
  status: LiveRunStatus;
  errorMessage?: string;
  progress: LiveRunProgress;
}

export interface CleanupJob {
  provider: string;
  id: string;
  model: string;
  requestCount: number;
  submittedAt: string;
  imported?: boolean;
}

export interface CleanupItem {
  docHash: string;
  pageNumber: number;
  part?: number;
  parts?: number;
  optional?: boolean;
}

export interface RemoteCleanupRecord {
  id: string;
  libraryId: string;
  label: string;
  provider: string;
  model: string;
  mode: string;
  submittedAt: string;
  updatedAt: string;
  estimatedCostUsd?: number;
  jobs: CleanupJob[];
  items: Record<string, CleanupItem>;
  cleaned: number;
  failed: number;
  costUsd: number;
  pagesPlanned?: number;
  uploading: boolean;
  stopped?: boolean;
  lastError?: string;
  finishedAt?: string;
}

/** Pages prepared of pages planned, by record id, while this window sends. */
export type CleanupUploads = Record<string, { prepared: number; total: number }>;

/** What the dialog cleans: folders (every PDF below) and files of one library. */
export interface CleanupScopeRequest {
  libraryId: string;
  folders: string[];
  files: string[];
}
