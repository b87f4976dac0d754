// What a window does once when it starts, while the waiting screen shows: reopen the working
// folder, offer an unfinished batch as paused in the task bar, bring back or offer a queue, and
// reopen the view the window was on. Heartbeats are the host's (it beats every open window).

import type { PausedBatch, WorkingFolderReply } from "../bootstrap/commands";
import type { AppStoreState } from "../state/store";
import type { ViewName } from "../state/types";
import { applyRestoredQueue, type RestoreHost } from "./queueRestore";

export const EDITOR_GONE = "The transcription you were editing is no longer available";
export const STARTING_FRESH = "Could not reopen your last session, starting fresh";
export const NO_FOLDER_QUEUE = "Previous queue could not be restored (no source folder access)";

const VIEWS_THAT_STAY: ReadonlySet<ViewName> = new Set(["queue", "batches", "settings", "help"]);
const LIBRARY_VIEWS: ReadonlySet<ViewName> = new Set(["library", "library-browse", "library-doc", "library-group"]);

/**
 * The task bar's paused task for a batch left unfinished, counted in pages as the core counts
 * them (its documents only when the core sent no pages), so resuming it does not change what
 * the numbers count.
 */
export function pausedTaskFor(state: AppStoreState, batch: PausedBatch): void {
  const pages = batch.progress ?? { total: batch.fileCount, completed: batch.completedCount, failed: batch.failedCount ?? 0 };
  const progress = { ...pages, totalCost: batch.totalCost ?? 0 };
  state.applyRunUpdate({
    activeTask: { batchId: batch.id, batchName: batch.name, status: "paused", progress },
    processingStats: {
      batchId: batch.id,
      total: progress.total,
      completed: progress.completed,
      failed: progress.failed,
      versionsCompleted: 0,
      totalCost: progress.totalCost,
      startTime: Date.now(),
    },
  });
}

async function offerUnfinishedBatch(host: RestoreHost): Promise<void> {
  try {
    const batch = await host.invoke("batch_to_resume", {});
    // A run of this window (alive in the core across a reload) already shows its own task.
    if (batch && !host.state().activeTask) pausedTaskFor(host.state(), batch);
  } catch (error) {
    console.error("Error checking for pending batches:", error);
  }
}

async function restoreQueue(host: RestoreHost): Promise<void> {
  const start = await host.invoke("queue_restore_at_start", {});
  const state = host.state();
  if (start.failure) console.error("Error restoring persisted queue:", start.failure);
  if (start.restored) applyRestoredQueue(host, start.restored);
  if (start.offer) state.setPendingQueueRestore(start.offer);
  if (start.droppedWithoutFolder) state.addLog({ level: "warning", message: NO_FOLDER_QUEUE });
}

async function reopenEditor(host: RestoreHost): Promise<void> {
  const state = host.state();
  const batchId = state.currentBatchId;
  const batch = batchId ? await host.invoke("editor_batch", { batchId }).catch(() => null) : null;
  if (!batch || batch.pages.length === 0) {
    state.addLog({ level: "info", message: EDITOR_GONE });
    state.setView("batches");
    return;
  }
  host.setFileIndex(Math.min(state.currentFileIndex, batch.pages.length - 1));
  state.setView("editor");
}

async function reopenLibraryView(host: RestoreHost, view: ViewName): Promise<void> {
  const state = host.state();
  const libraries = await host.invoke("library_list", {});
  state.setLibraries(libraries);
  const known = libraries.some((library) => library.id === state.currentLibraryId);
  if (view !== "library" && !known) {
    state.setCurrentLibraryId(null);
    state.setView("library");
  }
}

async function reopenView(host: RestoreHost): Promise<void> {
  const view = host.state().view;
  try {
    if (VIEWS_THAT_STAY.has(view)) return;
    if (view === "editor") return await reopenEditor(host);
    if (LIBRARY_VIEWS.has(view)) return await reopenLibraryView(host, view);
    host.state().setView("queue");
  } catch (error) {
    console.error("Session restore failed:", error);
    host.state().addLog({ level: "warning", message: STARTING_FRESH });
    host.state().setView("queue");
  }
}

/** Runs the start-up steps; resolves to the working folder (null: the first-run screen asks). */
export async function startUp(host: RestoreHost): Promise<WorkingFolderReply | null> {
  const state = host.state();
  try {
    const folder = await host.invoke("working_folder_restore", {});
    state.setWorkingDirectory(folder?.path ?? null, folder?.name ?? null);
    if (!folder) {
      state.setView("queue");
      return null;
    }
    await offerUnfinishedBatch(host);
    try {
      await restoreQueue(host);
    } catch (error) {
      console.error("Error restoring persisted queue:", error);
    }
    await reopenView(host);
    return folder;
  } catch (error) {
    console.error("Error checking working directory:", error);
    state.setWorkingDirectory(null);
    state.setView("queue");
    return null;
  }
}
