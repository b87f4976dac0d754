// What the batch clean-up dialog and cards ask of the core, and the host events that keep the
// window's copy of the live run, the records and this window's sending up to date.

import { invoke } from "../../bootstrap/bridge";
import type { AppStore } from "../../state/store";
import { appStore } from "../../state/store";
import type { CleanupUploads, LiveRunState, RemoteCleanupRecord } from "./types";

export const CLEANUP_EVENT = "qm:library-cleanup";
export const FOUND_EVENT = "qm:library-cleanup-found";
export const COUNTING_EVENT = "qm:library-cleanup-counting";

type OnHostEvent = (name: string, handler: (payload: unknown) => void) => () => void;

const isObject = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null;
const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** Takes the parts of a "qm:library-cleanup" payload that are present. */
export function applyCleanupEvent(store: AppStore, payload: unknown): void {
  if (!isObject(payload)) return;
  const part: Parameters<ReturnType<AppStore["getState"]>["setLibraryCleanup"]>[0] = {};
  if ("live" in payload) part.libraryBatchCleanup = isObject(payload.live) ? (payload.live as unknown as LiveRunState) : null;
  if (Array.isArray(payload.records)) part.libraryRemoteCleanups = payload.records as RemoteCleanupRecord[];
  if (isObject(payload.uploads)) part.libraryCleanupUploads = payload.uploads as CleanupUploads;
  store.getState().setLibraryCleanup(part);
}

export function installCleanupEvents(onHostEvent: OnHostEvent, store: AppStore): () => void {
  const stop = onHostEvent(CLEANUP_EVENT, (payload) => applyCleanupEvent(store, payload));
  invoke("library_cleanup_state", {})
    .then((state) => applyCleanupEvent(store, state))
    .catch((error: unknown) => console.error("[Library] batch cleanup state:", error));
  return stop;
}

const log = (message: string) => appStore().getState().addLog({ level: "error", message });

export function startLiveRun(provider: string, model: string, budget: number): void {
  invoke("library_cleanup_start", { provider, model, budget })
    .then((reply) => appStore().getState().setLibraryCleanup({ libraryBatchCleanup: reply.live }))
    .catch((error: unknown) => log(`Batch cleanup stopped: ${messageOf(error)}`));
}

export function sendBatch(provider: string, model: string, estimate: number | null): void {
  invoke("library_cleanup_send", { provider, model, estimate }).catch((error: unknown) =>
    log(`Batch was not sent: ${messageOf(error)}`),
  );
}

const quietly = (what: string) => (error: unknown) => console.error(`[Library] ${what}:`, error);

export const cancelLiveRun = () => void invoke("library_cleanup_cancel_run", {}).catch(quietly("cancel run"));
export const clearLiveRun = () => void invoke("library_cleanup_clear_run", {}).catch(quietly("clear run"));
export const stopSending = () => void invoke("library_cleanup_stop_send", {}).catch(quietly("stop sending"));
export const cancelPlanning = () => void invoke("library_cleanup_cancel_planning", {}).catch(quietly("cancel planning"));

/** "Dismiss" and "Stop" of a card: the record goes; jobs still waiting are cancelled. */
export function dismissRecord(recordId: string): void {
  invoke("library_cleanup_dismiss", { recordId })
    .then((reply) => appStore().getState().setLibraryCleanup({ libraryRemoteCleanups: reply.records }))
    .catch((error: unknown) => log(messageOf(error)));
}
