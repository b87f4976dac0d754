import { describe, expect, it } from "vitest";

import {
  deleteCleanupsLabel,
  etaText,
  progressCounts,
  progressLabel,
  progressPercent,
  shortenMiddle,
} from "./libraryRules";
import type { LibraryPrecache } from "./types";

function progress(partial: Partial<LibraryPrecache>): LibraryPrecache {
  return {
    phase: "building",
    enumerated: 0,
    scanned: 0,
    built: 0,
    skipped: 0,
    failed: 0,
    total: null,
    currentFile: "",
    etaSeconds: null,
    startedAt: 0,
    recentFailures: [],
    ...partial,
  };
}

describe("a library's progress block", () => {
  it.each([
    ["counting", progress({ phase: "enumerating", enumerated: 2048 }), "Counting files… 2048 found", "2048+"],
    ["building", progress({ total: 3, scanned: 1, currentFile: "1890/june.pdf" }), "Indexing 1890/june.pdf", "1 / 3 · 33%"],
    ["between files", progress({ total: 4, scanned: 4 }), "Working…", "4 / 4 · 100%"],
    ["done", progress({ phase: "done", total: 2, scanned: 2 }), "Done", "2 / 2 · 100%"],
    ["an empty library", progress({ total: 0 }), "Working…", "0 / 0 · 100%"],
  ])("%s", (_case, shown, label, counts) => {
    expect(progressLabel(shown)).toBe(label);
    expect(progressCounts(shown)).toBe(counts);
  });

  it("never shows more than 100 percent when files were added during the build", () => {
    expect(progressPercent(progress({ total: 10, scanned: 12 }))).toBe(100);
  });

  it("shortens a long path in the middle to 64 characters, keeping the file name", () => {
    const path = `${"a/".repeat(40)}the-file-name.pdf`;
    const short = shortenMiddle(path);
    expect(Array.from(short)).toHaveLength(64);
    expect(short.endsWith("the-file-name.pdf")).toBe(true);
    expect(short).toContain("…");
    expect(shortenMiddle("short.pdf")).toBe("short.pdf");
  });

  it.each([
    [null, ""],
    [20, "less than a minute left"],
    [600, "about 10 min left"],
    [7500, "about 2 h 5 min left"],
  ])("time left for %s s reads %j", (seconds, text) => {
    expect(etaText(seconds)).toBe(text);
  });
});

describe("the removal question", () => {
  it.each([
    [null, "Also delete the AI cleanups"],
    [0, null],
    [1, "Also delete the 1 AI cleanup"],
    [12, "Also delete the 12 AI cleanups"],
  ])("with %s clean-ups offers %j", (count, label) => {
    expect(deleteCleanupsLabel(count)).toBe(label);
  });
});
