import { describe, expect, it } from "vitest";

import type { LibraryFolder } from "../types";
import {
  formatDuration,
  markedParts,
  rowParts,
  movedRow,
  nextSort,
  progressLine,
  restoreScope,
  resultsSummary,
  scopeButtonLabel,
  searchPlaceholder,
  setRange,
  visibleRows,
} from "./searchRules";
import type { LibrarySearchState, SearchSort } from "./types";

const library = (id: string, name = id): LibraryFolder => ({ id, name, recursive: true, createdAt: "" });
const three = [library("a", "Gazette"), library("b"), library("c")];

const state = (partial: Partial<LibrarySearchState>): LibrarySearchState => ({
  libraryId: "__all__",
  query: "carter",
  resultCount: 0,
  resultsVersion: 0,
  isSearching: true,
  searchStopped: false,
  scanned: 0,
  totalDocs: 0,
  phase: "scan",
  totalIsFinal: false,
  startedAt: 0,
  completedAt: null,
  ...partial,
});

describe("the results panel's texts", () => {
  it.each([
    [59_000, "59s"],
    [60_000, "1m"],
    [125_000, "2m 5s"],
  ])("formats %i ms as %s", (ms, text) => expect(formatDuration(ms)).toBe(text));

  it.each([
    ["index without a total", state({ phase: "index" }), 4000, "Loading index… · 4s elapsed"],
    ["scan without a total", state({}), 1000, "Scanning library… · 1s elapsed"],
    ["a quarter scanned", state({ scanned: 25, totalDocs: 100 }), 10_000, "Scanning 25 of 100 PDFs · 25% · ~30s left · 10s elapsed"],
    ["all scanned", state({ scanned: 100, totalDocs: 100 }), 10_000, "Scanning 100 of 100 PDFs · 100% · 10s elapsed"],
    ["one PDF", state({ totalDocs: 1 }), 1000, "Scanning 0 of 1 PDF · 0% · 1s elapsed"],
    ["one shard", state({ phase: "index", totalDocs: 1 }), 1000, "Loading index · 0 of 1 shard · 0% · 1s elapsed"],
  ])("progress %s", (_name, shown, now, line) => expect(progressLine(shown, now)).toBe(line));

  it.each([
    ["running", state({ resultCount: 1 }), "- 1 result (searching…)"],
    ["one of each", state({ resultCount: 1, isSearching: false, scanned: 1, completedAt: 2000 }), "- 1 result · Scanned 1 PDF in 2s"],
    ["stopped", state({ resultCount: 3, isSearching: false, searchStopped: true, scanned: 7, completedAt: 65_000 }), "- 3 results (stopped) · Scanned 7 PDFs in 1m 5s"],
  ])("summary %s", (_name, shown, text) => expect(resultsSummary(shown, 0)).toBe(text));
});

describe("sorting by the column headers", () => {
  it("clicking Page three times comes back to arrival order", () => {
    let sort: SearchSort = { key: "fileName", dir: "asc" };
    const seen = [1, 2, 3].map(() => (sort = nextSort(sort, "pageNumber")));
    expect(seen).toEqual([
      { key: "pageNumber", dir: "asc" },
      { key: "pageNumber", dir: "desc" },
      { key: "arrival", dir: "asc" },
    ]);
  });
});

describe("the scope picker", () => {
  it.each([
    ["nothing", { libraryIds: [], subfoldersByLibrary: {} }, "No libraries", "Search this library… (Enter to run)"],
    ["everything", { libraryIds: ["a", "b", "c"], subfoldersByLibrary: {} }, "All libraries", "Search 3 libraries… (Enter to run)"],
    ["one library", { libraryIds: ["a"], subfoldersByLibrary: {} }, "Gazette", "Search this library… (Enter to run)"],
    ["one subfolder", { libraryIds: ["a"], subfoldersByLibrary: { a: ["1890"] } }, "Gazette · 1 subfolder", 'Search in "1890"… (Enter to run)'],
    ["two subfolders", { libraryIds: ["a"], subfoldersByLibrary: { a: ["1890", "1891"] } }, "Gazette · 2 subfolders", "Search in 2 subfolders… (Enter to run)"],
    ["two libraries scoped", { libraryIds: ["a", "b"], subfoldersByLibrary: { b: ["x"] } }, "2 libraries · scoped", "Search 2 libraries… (Enter to run)"],
  ])("%s", (_name, selection, label, placeholder) => {
    expect(scopeButtonLabel(selection, three)).toBe(label);
    expect(searchPlaceholder(selection)).toBe(placeholder);
  });

  it("restores the libraries that still exist, else all of them", () => {
    expect(restoreScope({ libraryIds: ["c", "gone"], subfoldersByLibrary: { c: ["1890"], gone: ["x"] } }, three)).toEqual({
      libraryIds: ["c"],
      subfoldersByLibrary: { c: ["1890"] },
    });
    expect(restoreScope({ libraryIds: ["gone"] }, three).libraryIds).toEqual(["a", "b", "c"]);
    expect(restoreScope(null, three).libraryIds).toEqual(["a", "b", "c"]);
  });

  it("a Shift-click sets every row between the two, in list order", () => {
    expect(setRange(["a", "b", "c", "d"], ["d"], 2, 0, true)).toEqual(["a", "b", "c", "d"]);
    expect(setRange(["a", "b", "c", "d"], ["a", "b", "c", "d"], 1, 2, false)).toEqual(["a", "d"]);
  });
});

describe("the results list", () => {
  it.each([
    ["ArrowDown", 0, 1],
    ["ArrowRight", -1, 0],
    ["ArrowUp", 0, 0],
    ["ArrowDown", 4, 4],
    ["Enter", 2, null],
  ])("%s from %i goes to %s", (key, from, to) => expect(movedRow(key, from, 5)).toBe(to));

  it("draws the visible rows and six more on each side", () => {
    expect(visibleRows(0, 560, 1000)).toEqual([0, 16]);
    expect(visibleRows(56 * 100, 560, 1000)).toEqual([94, 116]);
    expect(visibleRows(56 * 100, 560, 105)).toEqual([94, 105]);
  });

  it("marks the part between ⟦ and ⟧", () => {
    expect(markedParts("...the ⟦Carter⟧ family")).toEqual([
      { text: "...the ", marked: false },
      { text: "Carter", marked: true },
      { text: " family", marked: false },
    ]);
    const long = `...${"minutes of the county court ".repeat(3)}⟦Carter⟧ and`;
    expect(rowParts(long)).toEqual([
      { text: "…court minutes of the county court ", marked: false },
      { text: "Carter", marked: true },
      { text: " and", marked: false },
    ]);
  });
});
