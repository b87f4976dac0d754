// One folder of a library as the browser lists it: the listing streams in as host events (the
// subfolders, the files in batches, then their page counts), and the clean-up status is read
// beside it and again whenever clean-ups change. A finished listing is kept (folderListings.ts);
// the viewer's folder panel shows a kept one instead of listing the folder again.

import { useCallback, useEffect, useRef, useState, useSyncExternalStore } from "react";

import { bridge, invoke } from "../../bootstrap/bridge";
import { useBatchCleanupChanges } from "../batchcleanup/useBatchCleanupChanges";
import type { BrowseEvent, BrowseFileRow, BrowseStatus, BrowseSubfolder } from "../viewer/types";
import { byName } from "./browserRules";
import { keepListing, keptListing, listingsVersion, subscribeListings } from "./folderListings";

export const BROWSE_EVENT = "qm:library-browse";
export const CLEANUPS_CHANGED_EVENT = "qm:library-cleanups-changed";

export interface Listing {
  libraryName: string;
  subfolders: BrowseSubfolder[];
  files: BrowseFileRow[];
  status: BrowseStatus;
  /** "scanning" until the walk ends, "counting" while page counts arrive. */
  phase: "scanning" | "counting" | "done" | "error";
  found: number;
  counted: number;
  error: string | null;
  /** The error was a missing permission ("Grant Access…" is offered). */
  needsPermission: boolean;
}

const EMPTY_STATUS: BrowseStatus = { cleaned: {}, folders: {} };

function emptyListing(): Listing {
  return { libraryName: "", subfolders: [], files: [], status: EMPTY_STATUS, phase: "scanning", found: 0, counted: 0, error: null, needsPermission: false };
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

/** Two lists in name order as one; a batch at a time keeps a folder of 10,000 files cheap to show. */
function mergeSorted(shown: BrowseFileRow[], batch: BrowseFileRow[]): BrowseFileRow[] {
  const merged: BrowseFileRow[] = [];
  let i = 0;
  let j = 0;
  while (i < shown.length || j < batch.length) {
    if (j >= batch.length || (i < shown.length && byName(shown[i], batch[j]) <= 0)) merged.push(shown[i++]);
    else merged.push(batch[j++]);
  }
  return merged;
}

function applyEvent(listing: Listing, event: BrowseEvent): Listing {
  switch (event.kind) {
    case "subfolders":
      return { ...listing, subfolders: event.subfolders };
    case "files": {
      const files = event.files.length === 0 ? listing.files : mergeSorted(listing.files, [...event.files].sort(byName));
      return { ...listing, files, found: event.found, phase: event.finished ? "counting" : "scanning" };
    }
    case "pageCounts": {
      const files = listing.files.map((file) => (file.docHash in event.counts ? { ...file, textPages: event.counts[file.docHash] } : file));
      return { ...listing, files, counted: event.done };
    }
    case "done":
      return { ...listing, phase: "done" };
    case "error":
      return { ...listing, phase: "error", error: event.message };
  }
}

/** `reuseKept`: show the folder's kept listing when there is one instead of listing it again. */
export function useBrowseListing(libraryId: string | null, subpath: string, reloadKey: number, reuseKept = false): Listing {
  const [listing, setListing] = useState<Listing>(emptyListing);
  // A count or build of this library that ended may have cached new texts, a written-back file
  // has a new size: the library's listings are forgotten and this one is made again.
  const version = useSyncExternalStore(subscribeListings, () => listingsVersion(libraryId));
  const listed = useRef<{ libraryId: string; subpath: string } | null>(null);
  const token = useRef<number | null>(null);
  const early = useRef<BrowseEvent[]>([]);
  const batchCleanup = useBatchCleanupChanges(libraryId);

  const readStatus = useCallback(() => {
    if (!libraryId) return;
    invoke("library_browse_status", { id: libraryId, subpath })
      .then((status) => setListing((shown) => ({ ...shown, status })))
      .catch((error: unknown) => console.error("[Library] cleanup status failed:", error));
  }, [libraryId, subpath]);

  useEffect(() => {
    if (!libraryId) return;
    listed.current = { libraryId, subpath };
    token.current = null;
    early.current = [];
    const reused = reuseKept ? keptListing(libraryId, subpath) : undefined;
    if (reused) {
      setListing(reused);
      readStatus();
      return;
    }
    setListing(emptyListing());
    let live = true;
    const stop = bridge().onHostEvent(BROWSE_EVENT, (payload) => {
      const event = payload as BrowseEvent;
      // Events can arrive before the reply that names their token.
      if (token.current === null) early.current.push(event);
      else if (event.token === token.current) setListing((shown) => applyEvent(shown, event));
    });
    invoke("library_browse", { id: libraryId, subpath })
      .then((reply) => {
        if (!live) return;
        token.current = reply.token;
        const mine = early.current.filter((event) => event.token === reply.token);
        setListing((shown) => mine.reduce(applyEvent, { ...shown, libraryName: reply.libraryName }));
      })
      .catch((error: unknown) => {
        if (!live) return;
        const named = error instanceof Error ? error.name : "";
        setListing((shown) => ({ ...shown, phase: "error", error: messageOf(error), needsPermission: named === "PermissionError" }));
      });
    readStatus();
    return () => {
      live = false;
      stop();
    };
  }, [libraryId, subpath, reloadKey, version, reuseKept, batchCleanup.runEnded, readStatus]);

  // Pages a batch clean-up saved change the rows' status.
  useEffect(readStatus, [batchCleanup.cleaned, readStatus]);

  useEffect(() => {
    if (listed.current) keepListing(listed.current.libraryId, listed.current.subpath, listing);
  }, [listing]);

  // Clean-ups saved or deleted anywhere change the status.
  useEffect(() => bridge().onHostEvent(CLEANUPS_CHANGED_EVENT, readStatus), [readStatus]);

  return listing;
}
