// The window's place: its defaults and the rules that decide whether a stored place can stand.

import type { PlacePart, ViewName } from "./types";

export function defaultPlace(): PlacePart {
  return {
    view: "queue",
    currentBatchId: null,
    currentFileIndex: 0,
    currentLibraryId: null,
    libraryBrowseTarget: null,
    libraryViewerTarget: null,
    libraryViewerPage: null,
    libraryTab: "library",
    currentGroupId: null,
    lastSearchQueries: { batch: "", global: "", library: "" },
  };
}

export const PLACE_FIELDS = Object.keys(defaultPlace()) as (keyof PlacePart)[];

const KNOWN_VIEWS: ReadonlySet<string> = new Set<ViewName>([
  "queue", "batches", "editor", "library", "library-browse", "library-doc", "library-group", "settings", "help",
]);

function normaliseView(place: PlacePart): ViewName {
  const view = place.view as string;
  if (!KNOWN_VIEWS.has(view)) return "queue";
  if (view === "editor" && !place.currentBatchId) return "queue";
  if (view === "library-browse" && !place.libraryBrowseTarget) return "library";
  if (view === "library-doc" && !place.libraryViewerTarget) return "library";
  if (view === "library-group" && !place.currentGroupId) return "library";
  return view as ViewName;
}

/** The stored place fields over the defaults, with the view and counters made sound. */
export function normalisePlace(stored: Record<string, unknown> | null): PlacePart {
  const defaults = defaultPlace();
  const place = { ...defaults } as PlacePart & Record<string, unknown>;
  for (const field of PLACE_FIELDS) {
    if (stored && field in stored) (place as Record<string, unknown>)[field] = stored[field];
  }
  place.view = normaliseView(place);
  const index = Number(place.currentFileIndex);
  place.currentFileIndex = Number.isFinite(index) ? Math.max(0, index) : 0;
  const queries = stored?.lastSearchQueries;
  place.lastSearchQueries = {
    ...defaults.lastSearchQueries,
    ...(queries && typeof queries === "object" ? (queries as Partial<PlacePart["lastSearchQueries"]>) : {}),
  };
  return place;
}
