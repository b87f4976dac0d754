// The Library's host events, listened to for the window's whole life so a build that ends while
// another screen shows still reaches the Activity Log and the list.

import type { AppStore } from "../state/store";
import { forgetListings } from "./browser/folderListings";
import type { LogLevel } from "../state/types";
import type { LibrarySearchState } from "./search/types";
import type { LibraryFolder, LibraryPrecache } from "./types";

export const PROGRESS_EVENT = "qm:library-progress";
export const ENDED_EVENT = "qm:library-ended";
export const CHANGED_EVENT = "qm:libraries-changed";
export const LOG_EVENT = "qm:library-log";
export const SEARCH_EVENT = "qm:library-search";
/** How long a finished run's progress block stays under its row. */
export const PROGRESS_LINGER_MS = 4000;

const LOG_LEVELS: readonly LogLevel[] = ["info", "success", "warning", "error"];

type OnHostEvent = (name: string, handler: (payload: unknown) => void) => () => void;
type ListLibraries = () => Promise<LibraryFolder[]>;

const isObject = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null;

/** Loads the registry into the store; a failure is logged and leaves an empty list. */
export async function reloadLibraries(store: AppStore, list: ListLibraries): Promise<void> {
  try {
    store.getState().setLibraries(await list());
  } catch (error) {
    store.getState().setLibraries([]);
    store.getState().addLog({ level: "error", message: error instanceof Error ? error.message : String(error) });
  }
}

export function installLibraryEvents(onHostEvent: OnHostEvent, store: AppStore, list: ListLibraries): () => void {
  const reload = () => {
    // Only a window that has shown the Library keeps the list; the others load it when they do.
    if (store.getState().libraries !== null) void reloadLibraries(store, list);
  };
  const stops = [
    onHostEvent(PROGRESS_EVENT, (payload) => {
      if (!isObject(payload) || typeof payload.id !== "string" || !isObject(payload.progress)) return;
      store.getState().setLibraryPrecache(payload.id, payload.progress as unknown as LibraryPrecache);
    }),
    onHostEvent(ENDED_EVENT, (payload) => {
      if (!isObject(payload) || typeof payload.id !== "string") return;
      const id = payload.id;
      // The run may have cached new texts: the library's folders are listed again.
      forgetListings(id);
      // A run that ended shows as done (a cancelled or failed one too), so its buttons work again.
      const last = store.getState().libraryPrecache[id];
      const ended = last ? { ...last, phase: "done" as const, currentFile: "", etaSeconds: null } : undefined;
      if (ended) store.getState().setLibraryPrecache(id, ended);
      reload();
      setTimeout(() => {
        // Unless another run of the library started meanwhile.
        if (store.getState().libraryPrecache[id] === ended) store.getState().setLibraryPrecache(id, null);
      }, PROGRESS_LINGER_MS);
    }),
    onHostEvent(CHANGED_EVENT, () => {
      forgetListings();
      reload();
    }),
    // This window's search: its state after each hand-over of results, null once cleared.
    onHostEvent(SEARCH_EVENT, (payload) => {
      if (!isObject(payload)) return;
      store.setState({ librarySearchState: isObject(payload.state) ? (payload.state as unknown as LibrarySearchState) : null });
    }),
    onHostEvent(LOG_EVENT, (payload) => {
      const entry = isObject(payload) && isObject(payload.entry) ? payload.entry : null;
      if (!entry || typeof entry.message !== "string" || !LOG_LEVELS.includes(entry.level as LogLevel)) return;
      store.getState().addLog({ level: entry.level as LogLevel, message: entry.message });
    }),
  ];
  return () => stops.forEach((stop) => stop());
}
