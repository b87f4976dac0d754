// The window store's shapes. The settings record's defaults and normalisation live in the core
// (core/state); the store receives them through the bridge and never invents its own.

import type { GroupTarget, LibraryGroup } from "../groups/types";
import type { SearchHit } from "../review/types";
import type { FileKind, ImageEdits } from "../images/types";
import type { LibrarySearchState } from "../library/search/types";
import type { CleanupUploads, LiveRunState, RemoteCleanupRecord } from "../library/batchcleanup/types";
import type { LibraryFolder, LibraryPrecache } from "../library/types";

export type ProviderId = "openrouter" | "google" | "openai" | "anthropic" | "local";

export type ThemeSetting = "system" | "light" | "dark";

export interface ModelSettings {
  model: string;
  temperature: number;
  temperatureEnabled: boolean;
  maxTokens: number;
  maxTokensEnabled: boolean;
  topP: number;
  prompt: string;
  customParameters?: Record<string, string | number | boolean>;
}

export interface ProviderSettings {
  apiKey: string;
  baseUrl?: string;
  fallbackEnabled: boolean;
  activePromptId: string | null;
  primaryModel: ModelSettings;
  fallbackModel: ModelSettings;
}

export interface SavedPrompt {
  id: string;
  name: string;
  text: string;
}

export interface ExportSettings {
  pageSize: string;
  fontSize: string;
  fontFamily: string;
}

/** Live runs go page by page now; batch mode sends a provider batch job at about half the price. */
export type RunMode = "live" | "batch";

export interface Settings {
  selectedProvider: ProviderId;
  selectedModels: string[];
  threadCount: number;
  runMode?: RunMode; // absent means live
  theme: ThemeSetting;
  providers: Record<ProviderId, ProviderSettings>;
  exports: ExportSettings;
  autosaveEnabled: boolean;
  librarySortByFileName: boolean;
  linePositions: boolean;
  savedPrompts: SavedPrompt[];
  cleanupPrompt: string;
  savedCleanupPrompts: SavedPrompt[];
  activeCleanupPromptId: string | null;
  outputFormat: string;
  outputMode: string;
  customOutputPath: string;
}

/** The part shared by every window and kept across restarts (app database). */
export interface SettingsPart {
  settings: Settings;
  workingDirectoryName: string | null;
  lastLibrarySearchScope: unknown;
  librarySearchSort: { key: string; dir: "asc" | "desc" };
}

export type ViewName =
  | "queue"
  | "batches"
  | "editor"
  | "library"
  | "library-browse"
  | "library-doc"
  | "library-group"
  | "settings"
  | "help"
  | "processing"
  | "results"
  | "image-prep";

export interface SearchQueries {
  batch: string;
  global: string;
  library: string;
}

/** The window's place, kept in this window's session storage only. */
export interface PlacePart {
  view: ViewName;
  currentBatchId: string | null;
  currentFileIndex: number;
  currentLibraryId: string | null;
  libraryBrowseTarget: unknown;
  libraryViewerTarget: unknown;
  libraryViewerPage: unknown;
  libraryTab: string;
  currentGroupId: string | null;
  lastSearchQueries: SearchQueries;
}

export type LogLevel = "info" | "success" | "warning" | "error";

export interface LogEntry {
  level: LogLevel;
  message: string;
  fileName?: string;
  id: string;
  timestamp: number;
}

export interface HelpTarget {
  topicId: string;
  sectionId?: string;
}

/** Fields that live as long as the window. Later screens add theirs. */
export interface RuntimePart {
  helpTarget: HelpTarget | null;
  workingDirectoryHandle: string | null;
  hasWorkingDirectory: boolean;
  outputDirectoryHandle: string | null;
  logs: LogEntry[];
  isSettingsOpen: boolean;
  /** Batches with provider batch jobs still outstanding, keyed by batch id. */
  remoteProgress: Record<string, RemoteProgress>;
  /** Keys the credential store refused, by provider id, until a later write of that key succeeds. */
  apiKeyProblems: Partial<Record<string, ApiKeyProblem>>;
  /** The search the editor's results panel shows; one from My Transcriptions has scope "global". */
  searchState: TranscriptionSearchState | null;
}

export interface TranscriptionSearchState {
  query: string;
  scope: "batch" | "global";
  results: SearchHit[];
  currentResultIndex: number;
  capped: boolean;
}

/** Why a provider's key did not reach the credential store. */
export interface ApiKeyProblem {
  message: string;
  /** The key was being removed rather than saved. */
  removing: boolean;
}

export interface TaskProgress {
  total: number;
  completed: number;
  failed: number;
  totalCost: number;
}

/** What the task bar shows for this window's batch. */
export interface ActiveTask {
  batchId: string;
  batchName: string;
  status: "processing" | "paused";
  progress: TaskProgress;
  currentFile?: string;
}

export interface ProcessingStats {
  batchId: string;
  total: number;
  completed: number;
  failed: number;
  versionsCompleted: number;
  totalCost: number;
  startTime: number;
  endTime?: number;
}

export interface TestRunCalibration {
  provider: ProviderId;
  models: string[];
  pages: number;
  costPerPage: number;
}

/** A batch still waiting at the provider, as the core's check of batch jobs reported it. */
export interface RemoteProgress {
  batchId: string;
  batchName: string;
  provider: string;
  state: "running" | "ended";
  total: number;
  succeeded: number;
  failed: number;
  checkedAt: number;
  /** Shown instead of the progress. */
  error?: string;
}

/** A batch manifest or page record as the core writes it; screens read the fields they need. */
export type CoreRecord = Record<string, unknown>;

/** A run's fields: the core's run sends them as host events and the store takes them whole. */
export interface RunPart {
  isProcessing: boolean;
  pauseProcessing: boolean;
  cancelProcessing: boolean;
  activeTask: ActiveTask | null;
  processingStats: ProcessingStats | null;
  currentBatch: CoreRecord | null;
  results: CoreRecord[];
  testRunCalibration: TestRunCalibration | null;
  /** Why the window's last start never became a run; shown in the processing view. */
  startFailure: string | null;
  /** The newest wait between attempts at a page (rate limit or back-off), until `until` (ms). */
  retryWait: RetryWait | null;
}

export interface RetryWait {
  message: string;
  fileName?: string;
  until: number;
}

export type QueueFileStatus = "queued" | "processing" | "completed" | "error";

/** A document in this window's queue, as the core's intake made it (the page keeps its path). */
export interface QueueFile {
  id: string;
  path: string;
  name: string;
  size: number;
  lastModified?: number;
  type: FileKind;
  status: QueueFileStatus;
  thumbnail?: string;
  pageCount?: number;
  edits?: ImageEdits;
  transcription?: string;
  error?: string;
}

/** A queue the window may take over, shown on the New screen's restore card. */
export interface RestoreOffer {
  count: number;
  sid: string;
  /** "orphan": a closed window's queue; "permission": this window's own, whose folder needs a click. */
  reason: "orphan" | "permission";
  sourceName: string | null;
}

/** The queue and the intake's bookkeeping; the core keeps the queue for the window's session. */
export interface QueuePart {
  files: QueueFile[];
  imagePrepIndex: number;
  pendingSourceDirectory: string | null;
  needsSourcePrompt: boolean;
  pendingQueueRestore: RestoreOffer | null;
}

/** The libraries shared by every window, and the progress of their counts and builds. */
export interface LibraryPart {
  /** Null until the Library tab has loaded the list. */
  libraries: LibraryFolder[] | null;
  libraryPrecache: Record<string, LibraryPrecache>;
  /** This window's library search as the core reports it; null when there is none. */
  librarySearchState: LibrarySearchState | null;
  /** The groups of the working folder, read once per session and again after every change. */
  libraryGroups: LibraryGroup[];
  libraryGroupsLoaded: boolean;
  /** Why the groups could not be read ("Failed to load groups: …"); null once they were. */
  libraryGroupsError: string | null;
  /** The files of the open add-to-group dialog; null while it is closed. */
  libraryAddToGroupTarget: GroupTarget[] | null;
  /** The app's live batch clean-up, running or ended and not yet cleared. */
  libraryBatchCleanup: LiveRunState | null;
  /** Batch clean-ups sent as provider jobs (library/remote-cleanups.json). */
  libraryRemoteCleanups: RemoteCleanupRecord[];
  /** What this window is sending. */
  libraryCleanupUploads: CleanupUploads;
}

export type AppState = SettingsPart & PlacePart & RuntimePart & RunPart & QueuePart & LibraryPart;
