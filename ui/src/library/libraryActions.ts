// What the Library tab's buttons do. Each action logs its outcome in the texts of the Library;
// the counts and builds themselves run in the core and report through the library events.

import { invoke } from "../bootstrap/bridge";
import { appStore } from "../state/store";
import type { LogLevel } from "../state/types";
import { reloadLibraries } from "./libraryEvents";
import { clearSearch } from "./search/searchActions";
import { openBrowser } from "./viewer/navigation";

const log = (level: LogLevel, message: string) => appStore().getState().addLog({ level, message });
const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

export const listLibraries = () => invoke("library_list", {});
export const reload = () => reloadLibraries(appStore(), listLibraries);

/** "Add Folder": the folder picker, then the new library (its PDFs are counted in the background). */
export async function addFolder(): Promise<void> {
  if (!appStore().getState().hasWorkingDirectory) {
    log("warning", "Select a working folder first.");
    return;
  }
  let path: string | null;
  try {
    path = await invoke("pick_folder", { title: "Add a Folder of OCR'd PDFs" });
  } catch (error) {
    log("error", `Folder picker failed: ${messageOf(error)}`);
    return;
  }
  if (path === null) return;
  try {
    const added = await invoke("library_add", { path });
    const state = appStore().getState();
    if (state.currentLibraryId === null) state.setCurrentLibraryId(added.id);
    await reload();
  } catch (error) {
    log("error", `Failed to add library: ${messageOf(error)}`);
  }
}

export function buildCache(id: string): void {
  invoke("library_build", { id }).catch((error: unknown) => log("error", `Indexing failed: ${messageOf(error)}`));
}

export function rescan(id: string): void {
  invoke("library_rescan", { id }).catch((error: unknown) => log("error", `Rescan failed: ${messageOf(error)}`));
}

export function cancelRun(id: string): void {
  invoke("library_cancel", { id }).catch((error: unknown) => console.error("[Library] cancel failed:", error));
}

export async function rename(id: string, name: string): Promise<void> {
  try {
    await invoke("library_rename", { id, name });
    await reload();
  } catch (error) {
    log("error", `Rename failed: ${messageOf(error)}`);
  }
}

/** The number of stored clean-ups, null when it cannot be known (no read access). */
export async function cleanupCount(id: string): Promise<number | null> {
  try {
    return (await invoke("library_cleanup_count", { id })).count;
  } catch {
    return null;
  }
}

export async function removeLibrary(id: string, deleteSearchCache: boolean, deleteCleanups: boolean): Promise<void> {
  try {
    await invoke("library_remove", { id, deleteSearchCache, deleteCleanups });
    const state = appStore().getState();
    if (state.currentLibraryId === id) state.setCurrentLibraryId(null);
    state.setLibraryPrecache(id, null);
    // Its results would lead to files no longer in the Library.
    const searched = state.librarySearchState?.libraryId;
    if (searched === id || searched === "__all__") clearSearch();
    await reload();
  } catch (error) {
    log("error", `Failed to remove library: ${messageOf(error)}`);
  }
}

export const browse = (id: string) => openBrowser(id);
