// The search result that is current in the results panel, shared by the panel (which row is
// highlighted, where the arrow keys move from) and the viewer (which match is drawn brighter
// and scrolled to). It lives as long as the window and is forgotten with the search.

import { useSyncExternalStore } from "react";

import type { LibrarySearchResult } from "../search/types";

export interface CurrentResult {
  index: number;
  result: LibrarySearchResult | null;
  /** The search and order the index counts in. */
  orderKey: string;
}

const NONE: CurrentResult = { index: -1, result: null, orderKey: "" };
let current: CurrentResult = NONE;
const listeners = new Set<() => void>();

export const currentResult = () => current;

export function setCurrentResult(next: CurrentResult | null): void {
  current = next ?? NONE;
  for (const listener of listeners) listener();
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export const useCurrentResult = () => useSyncExternalStore(subscribe, currentResult);
