// The scope the browser's batch clean-up dialog shows, kept outside the rows: a file row's bolt
// opens it too, and the dialog must outlive a row that scrolls away or a listing that reloads.

import { useSyncExternalStore } from "react";

import type { CleanupScopeRequest } from "./types";

let current: CleanupScopeRequest | null = null;
const listeners = new Set<() => void>();

export function openBatchCleanup(scope: CleanupScopeRequest | null): void {
  current = scope;
  for (const listener of listeners) listener();
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function useOpenBatchCleanup(): CleanupScopeRequest | null {
  return useSyncExternalStore(subscribe, () => current);
}
