// Finished folder listings of the session, per library and folder. The viewer's folder panel
// shows the kept listing rather than walking the folder again each time a file is opened from
// it; the browser lists a folder each time it opens one (and on "Reload") and keeps what it
// listed. A library's listings are forgotten when a count or build of it ends, when a file of
// it is written back or restored, and all of them when libraries are added, renamed or removed.

import type { Listing } from "./useBrowseListing";

/** Ten thousand files make a listing of a few megabytes; a handful of folders is plenty. */
const KEPT_FOLDERS = 8;

const kept = new Map<string, Listing>();
const forgotten = new Map<string, number>();
let forgottenAll = 0;
const listeners = new Set<() => void>();

const keyOf = (libraryId: string, subpath: string) => `${libraryId}\n${subpath}`;

export function keptListing(libraryId: string, subpath: string): Listing | undefined {
  return kept.get(keyOf(libraryId, subpath));
}

/** Keeps a listing that has finished; the folder used longest ago goes first. */
export function keepListing(libraryId: string, subpath: string, listing: Listing): void {
  if (listing.phase !== "done") return;
  const key = keyOf(libraryId, subpath);
  kept.delete(key);
  kept.set(key, listing);
  if (kept.size > KEPT_FOLDERS) kept.delete(kept.keys().next().value as string);
}

/** Forgets the listings of one library, or of every library without an id. */
export function forgetListings(libraryId?: string): void {
  if (libraryId === undefined) {
    kept.clear();
    forgottenAll += 1;
  } else {
    for (const key of [...kept.keys()]) {
      if (key.startsWith(`${libraryId}\n`)) kept.delete(key);
    }
    forgotten.set(libraryId, (forgotten.get(libraryId) ?? 0) + 1);
  }
  listeners.forEach((listener) => listener());
}

export function subscribeListings(listener: () => void): () => void {
  listeners.add(listener);
  return () => listeners.delete(listener);
}

/** Changes whenever the library's listings are forgotten: a listing shown must be made again. */
export function listingsVersion(libraryId: string | null): string {
  return `${forgottenAll}:${libraryId === null ? 0 : forgotten.get(libraryId) ?? 0}`;
}
