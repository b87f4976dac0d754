// The window's store: one per window, created at start-up and reached only through this
// module. Operations return new state; screens subscribe through useAppState.

import { useStore } from "zustand";
import { createStore, type StoreApi } from "zustand/vanilla";

import type { ImageEdits } from "../images/types";
import type { LibraryFolder, LibraryPrecache } from "../library/types";
import * as queue from "./queue";
import type {
  ApiKeyProblem,
  AppState,
  HelpTarget,
  LogEntry,
  PlacePart,
  ProviderId,
  QueueFile,
  ProviderSettings,
  RemoteProgress,
  RestoreOffer,
  RunPart,
  Settings,
  SettingsPart,
  ThemeSetting,
  ViewName,
} from "./types";

export interface AppActions {
  updateSettings(partial: Partial<Settings>): void;
  updateProviderConfig(provider: ProviderId, partial: Partial<ProviderSettings>): void;
  setTheme(theme: ThemeSetting): void;
  setView(view: ViewName): void;
  openHelp(topicId?: string, sectionId?: string): void;
  clearHelpTarget(): void;
  setWorkingDirectory(handle: string | null, name?: string | null): void;
  setOutputMode(mode: string, path?: string): void;
  addLog(entry: Omit<LogEntry, "id" | "timestamp">): void;
  clearLogs(): void;
  setSettingsOpen(open: boolean): void;
  /** Applies a settings part that arrived from another window (no place fields). */
  replaceSettingsPart(part: SettingsPart): void;
  /** Takes the run fields the core's run sent for this window. */
  applyRunUpdate(update: Partial<RunPart>): void;
  /** The batches waiting at the provider, keyed by batch id, as the last check of batch jobs found them. */
  setRemoteProgress(progress: Record<string, RemoteProgress>): void;
  /** Records that a provider's key did (null) or did not reach the credential store. */
  setApiKeyProblem(provider: string, problem: ApiKeyProblem | null): void;
  // The queue. The restore module's persistence saves every change for the window's session.
  addFiles(files: QueueFile[]): void;
  removeFile(id: string): void;
  updateFile(id: string, partial: Partial<QueueFile>): void;
  updateFileEdits(id: string, partial: Partial<ImageEdits>): void;
  setFileEdits(id: string, edits: ImageEdits): void;
  clearFileEdits(id: string): void;
  applyEditsToAllFiles(edits: ImageEdits): void;
  clearAllFileEdits(): void;
  setFiles(files: QueueFile[]): void;
  clearFiles(): void;
  setImagePrepIndex(index: number): void;
  setPendingSourceDirectory(path: string | null): void;
  setNeedsSourcePrompt(needed: boolean): void;
  setPendingQueueRestore(offer: RestoreOffer | null): void;
  setLibraries(libraries: LibraryFolder[]): void;
  /** The progress of a library's count or build; null removes its progress block. */
  setLibraryPrecache(id: string, progress: LibraryPrecache | null): void;
  setCurrentLibraryId(id: string | null): void;
  /** Takes what the core reported of the batch clean-ups. */
  setLibraryCleanup(part: Partial<Pick<AppState, "libraryBatchCleanup" | "libraryRemoteCleanups" | "libraryCleanupUploads">>): void;
}

export type AppStoreState = AppState & AppActions;
export type AppStore = StoreApi<AppStoreState>;

function newId(): string {
  const crypto = globalThis.crypto as Crypto | undefined;
  if (crypto?.randomUUID) return crypto.randomUUID();
  return `${Date.now().toString(16)}-${Math.random().toString(16).slice(2)}`;
}

/** The settings after `partial`: another provider empties the selected models first. */
export function mergeSettings(settings: Settings, partial: Partial<Settings>): Settings {
  const providerChanged = partial.selectedProvider !== undefined && partial.selectedProvider !== settings.selectedProvider;
  return { ...settings, ...(providerChanged ? { selectedModels: [] } : {}), ...partial };
}

export function createAppStore(part: SettingsPart, place: PlacePart): AppStore {
  return createStore<AppStoreState>()((set) => ({
    ...part,
    ...place,
    helpTarget: null,
    workingDirectoryHandle: null,
    hasWorkingDirectory: false,
    outputDirectoryHandle: null,
    logs: [],
    isSettingsOpen: false,
    isProcessing: false,
    pauseProcessing: false,
    cancelProcessing: false,
    activeTask: null,
    processingStats: null,
    currentBatch: null,
    results: [],
    testRunCalibration: null,
    startFailure: null,
    retryWait: null,
    remoteProgress: {},
    apiKeyProblems: {},
    searchState: null,
    files: [],
    imagePrepIndex: 0,
    pendingSourceDirectory: null,
    needsSourcePrompt: false,
    pendingQueueRestore: null,
    libraries: null,
    libraryPrecache: {},
    librarySearchState: null,
    libraryGroups: [],
    libraryGroupsLoaded: false,
    libraryGroupsError: null,
    libraryAddToGroupTarget: null,
    libraryBatchCleanup: null,
    libraryRemoteCleanups: [],
    libraryCleanupUploads: {},

    updateSettings: (partial) => set((state) => ({ settings: mergeSettings(state.settings, partial) })),
    updateProviderConfig: (provider, partial) =>
      set((state) => ({
        settings: {
          ...state.settings,
          providers: { ...state.settings.providers, [provider]: { ...state.settings.providers[provider], ...partial } },
        },
      })),
    setTheme: (theme) => set((state) => ({ settings: { ...state.settings, theme } })),
    setView: (view) => set({ view }),
    openHelp: (topicId, sectionId) =>
      set({ view: "help", helpTarget: topicId ? ({ topicId, sectionId } as HelpTarget) : null }),
    clearHelpTarget: () => set({ helpTarget: null }),
    setWorkingDirectory: (handle, name) =>
      set({
        workingDirectoryHandle: handle,
        workingDirectoryName: name ?? (handle ? handle.split("/").filter(Boolean).pop() ?? null : null),
        hasWorkingDirectory: handle !== null,
      }),
    setOutputMode: (mode, path) =>
      set((state) => ({
        settings: { ...state.settings, outputMode: mode, customOutputPath: path ?? "" },
        ...(mode === "downloads" ? { outputDirectoryHandle: null } : {}),
      })),
    addLog: (entry) => set((state) => ({ logs: [...state.logs, { ...entry, id: newId(), timestamp: Date.now() }] })),
    clearLogs: () => set({ logs: [] }),
    setSettingsOpen: (open) => set({ isSettingsOpen: open }),
    replaceSettingsPart: (incoming) =>
      set({
        settings: incoming.settings,
        workingDirectoryName: incoming.workingDirectoryName,
        lastLibrarySearchScope: incoming.lastLibrarySearchScope,
        librarySearchSort: incoming.librarySearchSort,
      }),
    applyRunUpdate: (update) => set(update),
    setRemoteProgress: (remoteProgress) => set({ remoteProgress }),
    setApiKeyProblem: (provider, problem) =>
      set((state) => {
        const others = { ...state.apiKeyProblems };
        delete others[provider];
        return { apiKeyProblems: problem ? { ...others, [provider]: problem } : others };
      }),
    addFiles: (files) => set((state) => ({ files: [...state.files, ...files] })),
    removeFile: (id) => set((state) => ({ files: queue.removeFile(state.files, id) })),
    updateFile: (id, partial) => set((state) => ({ files: queue.updateFile(state.files, id, partial) })),
    updateFileEdits: (id, partial) => set((state) => ({ files: queue.updateFileEdits(state.files, id, partial) })),
    setFileEdits: (id, edits) => set((state) => ({ files: queue.setFileEdits(state.files, id, edits) })),
    clearFileEdits: (id) => set((state) => ({ files: queue.setFileEdits(state.files, id, undefined) })),
    applyEditsToAllFiles: (edits) => set((state) => ({ files: queue.applyEditsToAllFiles(state.files, edits) })),
    clearAllFileEdits: () => set((state) => ({ files: queue.clearAllFileEdits(state.files) })),
    setFiles: (files) => set({ files }),
    clearFiles: () => set({ files: [], imagePrepIndex: 0, pendingSourceDirectory: null, needsSourcePrompt: false }),
    setImagePrepIndex: (index) => set({ imagePrepIndex: Math.max(0, index) }),
    setPendingSourceDirectory: (path) => set({ pendingSourceDirectory: path }),
    setNeedsSourcePrompt: (needed) => set({ needsSourcePrompt: needed }),
    setPendingQueueRestore: (offer) => set({ pendingQueueRestore: offer }),
    setLibraries: (libraries) => set({ libraries }),
    setLibraryPrecache: (id, progress) =>
      set((state) => {
        const others = { ...state.libraryPrecache };
        delete others[id];
        return { libraryPrecache: progress ? { ...others, [id]: progress } : others };
      }),
    setCurrentLibraryId: (id) => set({ currentLibraryId: id }),
    setLibraryCleanup: (part) => set(part),
  }));
}

let windowStore: AppStore | null = null;

/** Made once per window by the bootstrap; screens load after it exists. */
export function installAppStore(store: AppStore): void {
  windowStore = store;
}

export function appStore(): AppStore {
  if (!windowStore) throw new Error("The window's store has not been created yet");
  return windowStore;
}

export function hasAppStore(): boolean {
  return windowStore !== null;
}

/** Subscribes a component to a slice of the window's store. */
export function useAppState<T>(selector: (state: AppStoreState) => T): T {
  return useStore(appStore(), selector);
}
