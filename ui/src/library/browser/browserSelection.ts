// The browser's selection, kept outside its rows so the actions on the selection (batch clean-up,
// groups) read one place: the library and folder it belongs to, the keys in it ("d:{subpath}"
// for folders, "f:{relativePath}" for files) and the row last clicked, which a Shift-click
// extends from. Opening another folder clears it.

import { useSyncExternalStore } from "react";

export interface BrowserSelection {
  libraryId: string | null;
  subpath: string;
  keys: ReadonlySet<string>;
  anchor: string | null;
}

const EMPTY: BrowserSelection = { libraryId: null, subpath: "", keys: new Set(), anchor: null };

let current: BrowserSelection = EMPTY;
const listeners = new Set<() => void>();

export function browserSelection(): BrowserSelection {
  return current;
}

export function setBrowserSelection(next: BrowserSelection): void {
  current = next;
  for (const listener of listeners) listener();
}

/** Empties the selection for a folder newly shown. */
export function clearBrowserSelection(libraryId: string | null = null, subpath = ""): void {
  setBrowserSelection({ ...EMPTY, libraryId, subpath });
}

function subscribe(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

export function useBrowserSelection(): BrowserSelection {
  return useSyncExternalStore(subscribe, browserSelection);
}
