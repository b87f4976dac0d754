// What My Transcriptions' buttons do: each asks the core through the host and tells the user in
// the Activity Log, with the screen's own words.

import { invoke } from "../bootstrap/bridge";
import { checkJobsNow } from "../processing/jobsEvents";
import { askConfirmation, errorText } from "../processing/runCommands";
import { foundMessage } from "../review/editorRules";
import type { SearchHit } from "../review/types";
import { appStore } from "../state/store";
import type { LogLevel } from "../state/types";
import { deleteOneQuestion, deleteSeveralQuestion, stopJobQuestion } from "./transcriptionsRules";
import type { BatchRow, TranscriptionsListing } from "./types";

export function log(level: LogLevel, message: string): void {
  appStore().getState().addLog({ level, message });
}

export function loadListing(): Promise<TranscriptionsListing> {
  const task = appStore().getState().activeTask;
  return invoke("transcriptions_list", { activeTask: task ? { batchId: task.batchId, status: task.status } : null });
}

/** The page's place in the batch: `fileId`'s page, or the remembered page of the batch shown last. */
async function pageIndexIn(batchId: string, fileId: string | null): Promise<number> {
  const { pages } = await invoke("editor_batch", { batchId });
  if (fileId !== null) return Math.max(0, pages.findIndex((page) => page.fileId === fileId));
  const state = appStore().getState();
  if (state.currentBatchId !== batchId) return 0;
  return Math.min(Math.max(state.currentFileIndex, 0), Math.max(pages.length - 1, 0));
}

/** Opens the batch in the editor, at `fileId`'s page or the remembered one. Throws when it is gone. */
export async function showInEditor(batchId: string, fileId: string | null): Promise<void> {
  let index: number;
  try {
    index = await pageIndexIn(batchId, fileId);
  } catch {
    throw new Error("Failed to load batch");
  }
  appStore().setState({ currentBatchId: batchId, currentFileIndex: index, view: "editor" });
}

export async function openBatch(row: BatchRow): Promise<void> {
  try {
    await showInEditor(row.id, null);
    log("info", `Opened batch: ${row.name}`);
  } catch (error) {
    log("error", `Failed to open batch: ${errorText(error)}`);
  }
}

/** Loads the batch as the results screen shows a finished run, which offers the exports. */
export async function openExport(row: BatchRow): Promise<void> {
  try {
    const { manifest, records } = await invoke("jobs_batch_results", { batchId: row.id });
    appStore().getState().applyRunUpdate({ currentBatch: manifest, results: records, processingStats: null });
    appStore().getState().setView("results");
    log("info", `Opened export for: ${row.name}`);
  } catch (error) {
    log("error", `Failed to load batch for export: ${errorText(error)}`);
  }
}

export async function renameBatch(row: BatchRow, name: string): Promise<boolean> {
  try {
    await invoke("batch_rename", { batchId: row.id, name });
    log("success", `Renamed to "${name}"`);
    return true;
  } catch (error) {
    log("error", `Failed to rename: ${errorText(error)}`);
    return false;
  }
}

/** Deletion stops a batch's provider jobs first (in the core), and keeps it when they cannot be stopped. */
export async function deleteOne(row: BatchRow): Promise<boolean> {
  if (!(await askConfirmation(deleteOneQuestion(row.name)))) return false;
  try {
    await invoke("batch_delete", { batchId: row.id });
    log("info", `Deleted "${row.name}"`);
  } catch (error) {
    log("error", `Failed to delete: ${errorText(error)}`);
  }
  return true;
}

/** One after the other; a failure does not stop the rest. Returns false when the user declined. */
export async function deleteSeveral(ids: readonly string[]): Promise<boolean> {
  if (!(await askConfirmation(deleteSeveralQuestion(ids.length)))) return false;
  for (const batchId of ids) {
    try {
      await invoke("batch_delete", { batchId });
      log("info", `Deleted batch: ${batchId}`);
    } catch (error) {
      log("error", `Failed to delete batch: ${errorText(error)}`);
    }
  }
  return true;
}

export async function stopJob(row: BatchRow): Promise<void> {
  if (!(await askConfirmation(stopJobQuestion(row.name)))) return;
  try {
    await invoke("jobs_stop", { batchId: row.id });
    log("info", `Stopped "${row.name}" at the provider. Pages it already finished will still be saved.`);
    void checkJobsNow();
  } catch (error) {
    log("error", `Could not stop the job: ${errorText(error)}`);
  }
}

/**
 * Searches every batch and opens the first result in the editor, whose results panel then
 * shows the search "in All Batches". Returns the results (empty: nothing found).
 */
export async function searchAllBatches(query: string): Promise<SearchHit[] | null> {
  const state = appStore().getState();
  appStore().setState({
    lastSearchQueries: { ...state.lastSearchQueries, global: query },
    searchState: { query, scope: "global", results: [], currentResultIndex: 0, capped: false },
  });
  let reply: { results: SearchHit[]; capped: boolean };
  try {
    reply = await invoke("transcriptions_search", { query });
  } catch (error) {
    log("error", `Search failed: ${errorText(error)}`);
    appStore().setState({ searchState: null });
    return null;
  }
  appStore().setState({ searchState: { query, scope: "global", results: reply.results, currentResultIndex: 0, capped: reply.capped } });
  if (reply.results.length === 0) {
    log("info", `No results found for "${query}"`);
    return [];
  }
  try {
    await showInEditor(reply.results[0].batchId, reply.results[0].fileId);
    log("success", foundMessage(reply.results.length, reply.capped, query));
  } catch (error) {
    log("error", `Failed to navigate to result: ${errorText(error)}`);
  }
  return reply.results;
}
