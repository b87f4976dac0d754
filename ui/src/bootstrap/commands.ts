// Every host command the page may call, with its argument and reply types. The host has the
// same list in its command table; a name missing here cannot be invoked.

import type { SearchOperator } from "../help/types";
import type { ImageEdits } from "../images/types";
import type {
  DiffEntry,
  EditorBatch,
  HighlightRange,
  LineBoxRecord,
  OverlayLine,
  PageRecord,
  SearchHit,
  ShownPicture,
  VersionRecord,
  VersionsReply,
} from "../review/types";
import type { AdvancedFields, LibrarySearchState, ResultPageText, RowsReply, ScopeSubfolder } from "../library/search/types";
import type { CleanupUploads, LiveRunState, RemoteCleanupRecord } from "../library/batchcleanup/types";
import type { LibraryFolder } from "../library/types";
import type { GroupMembersReply, GroupTarget, LibraryGroup } from "../groups/types";
import type { BrowseStatus, CleanupRecord, PageBox, ViewerDocument, ViewerPageText } from "../library/viewer/types";
import type { TranscriptionsListing } from "../transcriptions/types";
import type { ProviderInfo } from "../state/providers";
import type { CoreRecord, QueueFile, RestoreOffer, Settings } from "../state/types";

type Nothing = Record<string, never>;

interface ViewerFileArgs {
  id: string;
  relativePath: string;
}
interface ViewerPageArgs extends ViewerFileArgs {
  pageNumber: number;
}

export type ThemeSetting = "system" | "light" | "dark";

export interface HostCommands {
  app_info: { args: Nothing; reply: { version: string; window: string } };
  // The core's provider table: ids, names and what each provider can do, in the list's order.
  providers_table: { args: Nothing; reply: ProviderInfo[] };

  // Windows, menu, theme, pickers.
  menu_shortcut: { args: { id: string }; reply: null };
  remember_theme: { args: { theme: string }; reply: null };
  set_window_theme: { args: { theme: string }; reply: null };
  pick_folder: { args: { title: string; startIn?: string }; reply: string | null };
  open_external: { args: { url: string }; reply: null };

  // Credentials (the operating system's credential store).
  credential_get_many: { args: { accounts: string[] }; reply: Record<string, string> };
  credential_set: { args: { account: string; value: string }; reply: null };
  credential_delete: { args: { account: string }; reply: null };

  // Words on a page image with their boxes (fractions of the image size), numbered by line.
  ocr_words: { args: { jpegBase64: string }; reply: OcrWord[] };

  // The settings part of the store, kept in the app database and shared by every window.
  settings_load: { args: Nothing; reply: SettingsLoadReply };
  settings_save: { args: { state: Record<string, unknown>; base?: Record<string, unknown> }; reply: { text: string; state: Record<string, unknown> } };

  // Key-value local storage shared by every window (the extension storage lives here).
  local_storage_get: { args: { keys: string[] }; reply: Record<string, string> };
  local_storage_set: { args: { items: Record<string, string> }; reply: null };
  local_storage_remove: { args: { keys: string[] }; reply: null };
  local_storage_keys: { args: { prefix: string }; reply: string[] };

  // The working folder and the saved batches (shared by every window and quillmark-cli).
  working_folder_restore: { args: Nothing; reply: WorkingFolderReply | null };
  working_folder_select: { args: { path: string }; reply: WorkingFolderReply };
  working_folder_disconnect: { args: Nothing; reply: null };
  batches_list: { args: Nothing; reply: BatchSummary[] };
  batch_rename: { args: { batchId: string; name: string }; reply: Record<string, unknown> | null };
  batch_delete: { args: { batchId: string }; reply: null };
  batches_clean: { args: { olderThanDays: number }; reply: { deleted: number } };
  storage_usage: { args: Nothing; reply: StorageUsage };
  // My Transcriptions: the rows with their buttons (from this window's active task) and the
  // search across every batch.
  transcriptions_list: {
    args: { activeTask: { batchId: string; status: string } | null };
    reply: TranscriptionsListing;
  };
  transcriptions_search: { args: { query: string }; reply: { results: SearchHit[]; capped: boolean } };

  // The window's persisted queue (its own session, which the host keeps) and its restore.
  queue_save: { args: { order?: string[]; entries: QueueFile[] }; reply: null };
  queue_source_folder: { args: { path: string | null }; reply: null };
  queue_clear: { args: Nothing; reply: null };
  queue_restore_at_start: { args: Nothing; reply: QueueAtStart };
  queue_restore_offered: { args: { sid: string }; reply: RestoredQueue | null };
  queue_discard: { args: { sid: string }; reply: null };
  batch_to_resume: { args: Nothing; reply: PausedBatch | null };

  // Page images: intake of documents, PDF page counts, the Prepare Images pictures.
  pick_files: { args: { title: string }; reply: string[] | null };
  images_intake: { args: { paths: string[] }; reply: IntakeReply };
  images_scan_folder: { args: { path: string }; reply: IntakeReply & { name: string; warnings: string[] } };
  pdf_page_count: { args: { path: string }; reply: number };
  image_load: { args: { path: string }; reply: string };
  image_preview: { args: { path: string; edits: ImageEdits; cropFrame?: boolean }; reply: string };
  image_smart_adjust: { args: { path: string }; reply: { edits: ImageEdits; confidence: number; details: unknown } };
  image_smart_adjust_all: { args: { path: string }; reply: ImageEdits };

  // A saved batch's source folder: looked up (with or without checking access), or a picked one remembered.
  batch_source_folder: { args: { batchId: string; checkPermission?: boolean }; reply: WorkingFolderReply | null };
  batch_source_permission: { args: { batchId: string }; reply: WorkingFolderReply | null };
  batch_remember_source_folder: { args: { batchId: string; path: string }; reply: WorkingFolderReply };

  // A saved batch exported in one format and handed over as a download ("qm:saved" follows).
  export_batch: { args: { batchId: string; format: ExportFormatId; versions?: boolean }; reply: ExportReply };

  // The model catalogue: the models a provider's pickers offer (ordered by value, highest first),
  // a check of the maintained list ("qm:models" tells every window when it changed), and the
  // price estimate of a queue.
  models_picker: { args: { provider: string }; reply: PickerModel[] };
  models_refresh: { args: { forced: boolean }; reply: ModelsRefreshReply };
  models_status: { args: Nothing; reply: ModelsStatus };
  price_estimate: { args: PriceEstimateArgs; reply: PriceEstimateReply };

  // The Library, shared by every window: counts and builds run in the background and report as
  // "qm:library-progress", "qm:libraries-changed" and (to the asking window) "qm:library-log".
  library_list: { args: Nothing; reply: LibraryFolder[] };
  library_add: { args: { path: string; name?: string }; reply: LibraryFolder };
  library_build: { args: { id: string }; reply: null };
  library_rescan: { args: { id: string }; reply: null };
  library_cancel: { args: { id: string }; reply: null };
  library_rename: { args: { id: string; name: string }; reply: LibraryFolder };
  library_cleanup_count: { args: { id: string }; reply: { count: number | null } };
  library_remove: { args: { id: string; deleteSearchCache: boolean; deleteCleanups: boolean }; reply: null };
  library_folder: { args: { id: string }; reply: WorkingFolderReply | null };
  // Groups of library files, shared by every window ("qm:groups-changed" after each change).
  groups_list: { args: Nothing; reply: LibraryGroup[] };
  groups_members: { args: { id: string }; reply: GroupMembersReply | null };
  groups_create: { args: { name: string; members: GroupTarget[] }; reply: LibraryGroup };
  groups_rename: { args: { id: string; name: string }; reply: LibraryGroup | null };
  groups_set_color: { args: { id: string; color: string }; reply: LibraryGroup | null };
  groups_delete: { args: { id: string }; reply: { deleted: boolean } };
  groups_toggle_members: { args: { id: string; groupIds: string[]; members: GroupTarget[] }; reply: { added: boolean; groups: LibraryGroup[] } };
  groups_remove_member: { args: { id: string; libraryId: string; docHash: string }; reply: LibraryGroup | null };
  // The Library's search: this window's run, its rows a window at a time, the text of a result.
  library_search_start: {
    args: { query: string; libraryIds: string[]; subfoldersByLibrary: Record<string, string[]> };
    reply: LibrarySearchState;
  };
  library_search_stop: { args: Nothing; reply: null };
  library_search_clear: { args: Nothing; reply: null };
  library_search_state: { args: Nothing; reply: LibrarySearchState | null };
  library_search_rows: { args: { offset: number; count: number; key: string; dir: string }; reply: RowsReply };
  library_search_page: {
    args: { libraryId: string; docHash: string; relativePath: string; pageNumber: number; source: string };
    reply: ResultPageText | null;
  };
  // Batch clean-up: the window gathers and plans its scope, then runs it live or sends it as
  // provider jobs; "qm:library-cleanup" {live?, records?, uploads?} reports every change.
  library_cleanup_gather: {
    args: { id: string; folders: string[]; files: string[] };
    reply: { label: string; fileCount: number; waitingJobs: number };
  };
  library_cleanup_plan: { args: { skipCleaned: boolean }; reply: { filesTotal: number; pagesTotal: number } };
  library_cleanup_estimate: {
    args: { provider: string; model: string; batch: boolean };
    reply: { dollars: number | null; text: string; pages: number };
  };
  library_cleanup_cancel_planning: { args: Nothing; reply: Record<string, never> };
  library_cleanup_start: { args: { provider: string; model: string; budget: number }; reply: { live: LiveRunState | null } };
  library_cleanup_cancel_run: { args: Nothing; reply: Record<string, never> };
  library_cleanup_clear_run: { args: Nothing; reply: Record<string, never> };
  library_cleanup_send: { args: { provider: string; model: string; estimate: number | null }; reply: Record<string, never> };
  library_cleanup_stop_send: { args: Nothing; reply: Record<string, never> };
  library_cleanup_state: {
    args: Nothing;
    reply: { live: LiveRunState | null; records: RemoteCleanupRecord[]; uploads: CleanupUploads };
  };
  library_cleanup_dismiss: { args: { recordId: string }; reply: { records: RemoteCleanupRecord[] } };
  library_subfolders: { args: { id: string }; reply: ScopeSubfolder[] };
  search_build_query: { args: AdvancedFields; reply: { query: string } };
  // The Library browser: a folder listed as "qm:library-browse" events, its clean-up status, and
  // the folder picker that grants a library's folder again.
  library_browse: { args: { id: string; subpath: string }; reply: { token: number; libraryName: string } };
  library_browse_status: { args: { id: string; subpath: string }; reply: BrowseStatus };
  library_grant: { args: { id: string }; reply: { granted: boolean } };
  // The document viewer and its "AI Cleanup" dialog; the page image is an <img> of libraryPageUrl().
  library_viewer_open: { args: ViewerFileArgs; reply: ViewerDocument };
  library_viewer_page: { args: ViewerPageArgs; reply: ViewerPageText };
  library_viewer_boxes: { args: ViewerPageArgs & { ranges: { start: number; length: number }[] }; reply: PageBox[][] };
  library_viewer_cleanup: { args: ViewerPageArgs & { model?: string }; reply: { record: CleanupRecord; pieces?: number; lengthRatio: number } };
  library_viewer_cleanup_cancel: { args: Nothing; reply: null };
  library_viewer_cleanup_save: { args: ViewerPageArgs & { cleanedText: string }; reply: CleanupRecord };
  library_viewer_cleanup_delete: { args: ViewerPageArgs; reply: { deleted: boolean } };
  // The viewer's tools that take a library file out: write-back and restore (asked first by
  // the host), the PAGE XML export ("qm:library-page-xml-progress") and clippings, both saved
  // into the save folder as downloads; library_pdf_cancel stops this window's export.
  library_write_back: { args: ViewerFileArgs; reply: { written: boolean; pagesWritten?: number; pagesSkipped?: number; backupCreated?: boolean } };
  library_restore_backup: { args: ViewerFileArgs; reply: { restored: boolean } };
  library_page_xml: { args: ViewerFileArgs; reply: { saved: { name: string; path: string } } };
  library_clip: {
    args: ViewerPageArgs & { regions: { x: number; y: number; width: number; height: number; isHeader?: boolean }[]; caption?: string; rotation?: number; fileName?: string };
    reply: { saved: { name: string; path: string }; width: number; height: number };
  };
  library_clip_preview: {
    args: ViewerPageArgs & { regions: { x: number; y: number; width: number; height: number; isHeader?: boolean }[]; caption?: string; rotation?: number };
    reply: { token: number; window: string; width: number; height: number };
  };
  library_pdf_cancel: { args: Nothing; reply: null };

  // The updater: an offer when a newer version exists (at most hourly unless forced), the
  // "Update available" question for it, and its download, install and restart.
  update_check: { args: { forced?: boolean }; reply: UpdateOffer | null };
  update_ask: { args: Nothing; reply: { accepted: boolean } };
  update_install: { args: Nothing; reply: null };

  // This window's transcription run; its progress arrives as the host event "qm:run".
  run_start: { args: RunStartArgs; reply: { started: boolean } };
  run_pause: { args: Nothing; reply: null };
  run_resume: { args: Nothing; reply: null };
  run_cancel: { args: { batchId?: string; batchName?: string }; reply: null };
  run_resume_batch: { args: { batchId: string; sourceFolder?: string }; reply: boolean };
  run_state: { args: Nothing; reply: Record<string, unknown> };
  run_lock_held: { args: { batchId: string }; reply: boolean };

  // The transcription editor: a saved batch's pages and versions, saves (each naming its page),
  // the word difference, line boxes over the shown picture, search within the batch, and
  // reprocessing a page with more models ("qm:editor-log" carries its log lines as they happen).
  editor_batch: { args: { batchId: string }; reply: EditorBatch & { stopNotices: Record<string, string> } };
  editor_versions: { args: { batchId: string; pageId: string }; reply: VersionsReply };
  editor_save: {
    args: { batchId: string; pageId: string; versionId?: string | null; text: string; positions?: LineBoxRecord | null };
    reply: { message: string; record?: PageRecord; version?: VersionRecord };
  };
  editor_set_primary: {
    args: { batchId: string; pageId: string; versionId: string };
    reply: VersionsReply & { record: PageRecord; message: string };
  };
  editor_delete_version: { args: { batchId: string; pageId: string; versionId: string }; reply: VersionsReply };
  editor_diff: { args: { left: string; right: string }; reply: DiffEntry[] };
  editor_overlay: {
    args: { text: string; positions?: LineBoxRecord | null; picture: ShownPicture; width: number; height: number };
    reply: OverlayLine[];
  };
  editor_hand_box: {
    args: {
      text: string;
      positions?: LineBoxRecord | null;
      lineIndex: number;
      box: [number, number, number, number];
      picture: ShownPicture;
      width: number;
      height: number;
    };
    reply: LineBoxRecord;
  };
  editor_source_image: { args: { batchId: string; pageId: string }; reply: string | null };
  editor_search: { args: { batchId: string; query: string }; reply: { results: SearchHit[]; capped: boolean } };
  editor_highlights: { args: { query: string; text: string }; reply: HighlightRange[] };
  editor_reprocess: {
    args: { batchId: string; pageId: string; models: string[] };
    reply: { versions: VersionRecord[]; cancelled: boolean };
  };
  editor_reprocess_cancel: { args: Nothing; reply: null };
  // Provider batch jobs: the app-wide check ("Check now"), the progress a new window starts
  // from, stopping a batch's jobs, and a batch that came back with its pages.
  jobs_check: { args: Nothing; reply: unknown };
  jobs_state: { args: Nothing; reply: unknown[] };
  jobs_stop: { args: { batchId: string }; reply: { stopped: number } };
  jobs_batch_results: { args: { batchId: string }; reply: { manifest: CoreRecord; records: CoreRecord[] } };

  // Only when the app runs under end-to-end tests (QUILLMARK_TEST_HOOKS=1).
  test_describe_windows: { args: Nothing; reply: unknown[] };
  test_drop_paths: { args: { paths: string[] }; reply: null };

  // The settings screen: the default settings record its resets write back, and the local
  // model server's connection test.
  settings_defaults: { args: Nothing; reply: Settings };
  settings_limits: { args: Nothing; reply: SettingsLimits };
  local_server_test: { args: { baseUrl: string; apiKey?: string }; reply: { ok: boolean; text: string } };

  // The search language's operators, as the help and the search boxes' operator help list them.
  search_operators: { args: Nothing; reply: SearchOperator[] };
}

/** One recognised word: box is [left, top, right, bottom] as fractions of the image size. */
export interface OcrWord {
  text: string;
  box: [number | null, number | null, number | null, number | null];
  line: number;
}

/** Host event "qm:saved": a download was written into the save folder. */
export interface SavedFileEvent {
  name: string;
  folder: string;
}

/** The stored settings part, normalised by the core; `text` is what is stored (or null). */
export interface NumberRange {
  min: number;
  max: number;
  step: number;
}

/** The ranges the screens allow for numbers the user sets, from the core. */
export interface SettingsLimits {
  temperature: NumberRange;
  maxTokens: NumberRange;
  threadCount: NumberRange;
}

export interface SettingsLoadReply {
  text: string | null;
  version: number;
  state: Record<string, unknown> | null;
}

export interface WorkingFolderReply {
  path: string;
  name: string;
}

/** One row of the saved-batch list; `status` is derived from the pages on disk. */
/** A queue found again in its folder: the documents found, and the names that were not. */
export interface RestoredQueue {
  files: QueueFile[];
  withEdits: number;
  missing: string[];
  /** The offered queue was empty: another window restored it first. */
  takenElsewhere: boolean;
  sourceFolder: string | null;
}

/** What the window's start found for its queue. */
export interface QueueAtStart {
  restored: RestoredQueue | null;
  offer: RestoreOffer | null;
  droppedWithoutFolder: boolean;
  failure: string | null;
}

export interface BatchSummary {
  id: string;
  name: string;
  createdAt: string;
  status: string;
  fileCount: number;
  completedCount: number;
  failedCount: number;
  totalCost?: number;
  remote?: Record<string, unknown>;
}

/** An unfinished batch with what its task counts, in pages as its resumed run counts them. */
export interface PausedBatch extends BatchSummary {
  progress?: { total: number; completed: number; failed: number };
}

export interface StorageUsage {
  totalBatches: number;
  totalSize: number;
  /** The total size as the screens show it ("0 B", "1.5 KB", "2 MB"), written by the core. */
  totalSizeText: string;
  batchSizes: Record<string, number>;
}

/**
 * Documents turned into queue records; `skipped` names the files the queue does not take;
 * `sourceFolder` is the folder a batch of them remembers (null when they come from several).
 */
export interface IntakeReply {
  files: QueueFile[];
  skipped: string[];
  sourceFolder: string | null;
}

export type ExportFormatId = "pdf-with-images" | "txt-zip" | "csv" | "pdf" | "txt" | "page-xml";

/** `saved` is null when PAGE XML left every page out; `message` says which pages were left out. */
export interface ExportReply {
  saved: { name: string; path: string } | null;
  leftOut: string[];
  message: string | null;
}

/** A run of the queue: files as paths (with the queue's ids and edits); unset fields come from Settings. */
export interface RunStartArgs {
  files: { id?: string; path: string; edits?: ImageEdits }[];
  provider?: string;
  models?: string[];
  workers?: number;
  name?: string;
  pageLimit?: number;
  /** The test run: the core takes the documents of the queue's first pages. */
  testRun?: boolean;
  linePositions?: boolean;
  sourceFolder?: string;
  /** "batch": send the queue as provider batch jobs instead of a live run. */
  mode?: "live" | "batch";
}

export type CommandName = keyof HostCommands;
export type CommandArgs<C extends CommandName> = HostCommands[C]["args"];
export type CommandReply<C extends CommandName> = HostCommands[C]["reply"];

/** A catalogue entry as the pickers show it; `value` is null when the model has no value score. */
export interface PickerModel {
  name: string;
  provider: string;
  status: string;
  open_source?: boolean;
  word_accuracy?: number;
  cer?: number;
  score?: number;
  speed?: number;
  input_cost: number;
  output_cost: number;
  cost_per_image?: number;
  value: number | null;
}

/** A newer version the update host offers. */
export interface UpdateOffer {
  version: string;
  currentVersion: string;
  date: string;
  body: string;
}

export type ModelsRefreshReply =
  | { success: true; updated: boolean; version?: number }
  | { success: false; error: string };

/** What the settings screen shows about the maintained model list. */
export interface ModelsStatus {
  remoteVersion: number | null;
  lastChecked: number | null; // milliseconds since the epoch
}

export interface PriceEstimateArgs {
  provider: string;
  models: string[]; // primary first, then the version models
  pages: number;
  batchMode: boolean; // in force only for a batch-capable provider
  calibration?: { provider: string; models: string[]; costPerPage: number } | null;
  locale?: string; // e.g. "en-US"; groups the numbers
}

export interface PriceEstimateReply {
  dollars: number | null; // null: no model has a price
  badge: string; // "~$1,234", "~<$0.01" or "no price data"
  explanation: string;
  unpriced: string[];
  fromTestRun: boolean;
}

/** Host event "qm:models": the maintained model list changed; pickers fetch their lists again. */
export interface ModelsChangedEvent {
  version: number | null;
}
