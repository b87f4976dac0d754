// The search matches of the current search on the page the viewer shows: the results of this
// document and page found in OCR text (clean-up results have no place on the page), with their
// boxes from the page's positioned words, read once per page.

import { useEffect, useState } from "react";

import { invoke } from "../../bootstrap/bridge";
import { useAppState } from "../../state/store";
import { loadRows } from "../search/searchActions";
import type { LibrarySearchResult } from "../search/types";
import type { PageBox, ViewerTarget } from "./types";

const ROWS_BLOCK = 500;
/** Results read to find this page's; beyond them only the current result is marked. */
const ROWS_SCANNED = 20_000;
/** While a search runs its results change many times a second; the page's are read once it settles. */
const SETTLE_MS = 300;

export interface PageMatch {
  matchStart: number;
  matchLength: number;
  boxes: PageBox[];
}

const samePlace = (a: LibrarySearchResult, libraryId: string, relativePath: string, page: number) =>
  a.libraryId === libraryId && a.relativePath === relativePath && a.pageNumber === page && a.source === "ocr";

async function resultsOnPage(libraryId: string, relativePath: string, page: number, total: number): Promise<LibrarySearchResult[]> {
  const found: LibrarySearchResult[] = [];
  for (let offset = 0; offset < Math.min(total, ROWS_SCANNED); offset += ROWS_BLOCK) {
    const reply = await loadRows(offset, ROWS_BLOCK, { key: "arrival", dir: "asc" });
    found.push(...reply.rows.filter((row) => samePlace(row, libraryId, relativePath, page)));
    if (reply.rows.length < ROWS_BLOCK) break;
  }
  return found;
}

export function useHighlights(target: ViewerTarget | null, page: number, current: LibrarySearchResult | null): PageMatch[] {
  const search = useAppState((state) => state.librarySearchState);
  const [matches, setMatches] = useState<PageMatch[]>([]);
  const version = search ? `${search.startedAt}:${search.resultsVersion}` : "";
  const currentKey = current ? `${current.relativePath}:${current.pageNumber}:${current.matchStart}` : "";

  useEffect(() => {
    setMatches([]);
    if (!target || !search) return;
    let live = true;
    const load = async () => {
      const ranges = await resultsOnPage(target.libraryId, target.relativePath, page, search.resultCount);
      if (current && samePlace(current, target.libraryId, target.relativePath, page) && !ranges.some((r) => r.matchStart === current.matchStart)) {
        ranges.push(current);
      }
      if (ranges.length === 0) return;
      const boxes = await invoke("library_viewer_boxes", {
        id: target.libraryId,
        relativePath: target.relativePath,
        pageNumber: page,
        ranges: ranges.map((r) => ({ start: r.matchStart, length: r.matchLength })),
      });
      if (live) setMatches(ranges.map((r, i) => ({ matchStart: r.matchStart, matchLength: r.matchLength, boxes: boxes[i] ?? [] })));
    };
    const timer = setTimeout(() => load().catch((error: unknown) => console.error("[Library] highlights failed:", error)), search.isSearching ? SETTLE_MS : 0);
    return () => {
      live = false;
      clearTimeout(timer);
    };
  }, [target?.libraryId, target?.relativePath, page, version, currentKey]);

  return matches;
}
