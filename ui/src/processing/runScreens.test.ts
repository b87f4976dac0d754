import { describe, expect, it } from "vitest";

import type { ActiveTask, LogEntry, ProcessingStats } from "../state/types";
import { EXPORT_FORMATS, formatSubtitle } from "./exportRules";
import {
  CANCELLING_TEXT,
  percentComplete,
  playAction,
  processingCounters,
  recentLogs,
  runStatusLine,
  taskBarCounts,
} from "./progressRules";
import {
  type ResultRecord,
  groupNotes,
  groupResults,
  pageLabel,
  previewGroups,
  previewHeading,
  resultCounts,
  resultsHeading,
  retryState,
  summaryParts,
} from "./resultsRules";
import { rowOffsets, visibleRows } from "./windowing";

function stats(partial: Partial<ProcessingStats> = {}): ProcessingStats {
  return { batchId: "b1", total: 4, completed: 0, failed: 0, versionsCompleted: 0, totalCost: 0, startTime: 0, ...partial };
}

function task(partial: Partial<ActiveTask> = {}, progress: Partial<ActiveTask["progress"]> = {}): ActiveTask {
  return {
    batchId: "b1",
    batchName: "Letters",
    status: "processing",
    progress: { total: 8, completed: 3, failed: 0, totalCost: 0, ...progress },
    ...partial,
  };
}

const page = (fileName: string, extra: Partial<ResultRecord> = {}): ResultRecord => ({ fileName, transcription: "text", ...extra });

describe("progress", () => {
  it.each([
    [0, 0, 0],
    [1, 3, 33],
    [2, 3, 67],
    [5, 4, 100],
  ])("%i of %i is %i%%", (completed, total, percent) => {
    expect(percentComplete(completed, total)).toBe(percent);
  });

  it.each([
    ["nothing yet: no versions, failures or cost", stats(), ["Files 0", "Total 4"]],
    ["one file is singular", stats({ completed: 1 }), ["File 1", "Total 4"]],
    [
      "versions, failures and a small cost",
      stats({ completed: 3, versionsCompleted: 1, failed: 2, totalCost: 0.01234 }),
      ["Files 3", "Total 4", "Version 1", "Failed 2", "Cost $0.0123"],
    ],
  ])("counters: %s", (_name, value, expected) => {
    expect(processingCounters(value).map((c) => `${c.label} ${c.value}`)).toEqual(expected);
  });

  it.each([
    ["plain", task(), "3 / 8"],
    ["failures and cost", task({}, { failed: 2, totalCost: 0.01234 }), "3 / 8 (2 failed) · $0.0123"],
    ["a cost of 0 is not shown", task({}, { totalCost: 0 }), "3 / 8"],
  ])("task bar counts: %s", (_name, value, expected) => {
    expect(taskBarCounts(value)).toBe(expected);
  });

  it.each([
    ["cancelling wins", task({ currentFile: "a.jpg" }), true, CANCELLING_TEXT],
    ["processing", task({ currentFile: "a.jpg" }), false, "Processing: a.jpg"],
    ["paused", task({ status: "paused", currentFile: "a.jpg" }), false, "Paused: a.jpg"],
    ["paused with no page in flight", task({ status: "paused" }), false, "Paused"],
    ["no page in flight", task(), false, null],
    ["no task", null, false, null],
  ])("status line of the view and the task bar: %s", (_name, value, cancelling, expected) => {
    expect(runStatusLine(value, cancelling)).toBe(expected);
  });

  it.each([
    ["a running task pauses", "processing", true, "pause"],
    ["a paused task with its run alive resumes in the window", "paused", true, "resume"],
    ["a paused task left from last time resumes from disk", "paused", false, "resume-batch"],
  ] as const)("play button: %s", (_name, status, alive, expected) => {
    expect(playAction(task({ status }), alive)).toBe(expected);
  });

  it("the Activity Log shows the newest 20 of 25 entries, newest first", () => {
    const logs: LogEntry[] = Array.from({ length: 25 }, (_, n) => ({ level: "info", message: `m${n}`, id: `${n}`, timestamp: n }));
    const shown = recentLogs(logs);
    expect(shown).toHaveLength(20);
    expect(shown[0].message).toBe("m24");
    expect(shown[19].message).toBe("m5");
  });
});

describe("results summary", () => {
  const failedBatch = {
    id: "b1",
    files: [
      { status: "error", error: "Error: Provider said no\nsecond line" },
      { status: "error", error: "other" },
    ],
  };

  it("a failed run with no results: heading, first error without its prefix, failures from the manifest", () => {
    const counts = resultCounts([], null, failedBatch);
    expect(counts).toEqual({ transcribed: 0, stoppedEarly: 0, failed: 2, runFailed: true, firstError: "Provider said no\nsecond line" });
    expect(resultsHeading(counts)).toBe("Transcription Failed");
  });

  it.each([
    ["statistics of this batch give the failures", stats({ batchId: "b1", failed: 5 }), 5],
    ["statistics of another batch are ignored", stats({ batchId: "other", failed: 5 }), 2],
  ])("%s", (_name, value, failed) => {
    expect(resultCounts([page("a.jpg")], value, failedBatch).failed).toBe(failed);
  });

  it.each([
    ["complete", [page("a.jpg"), page("b.jpg")], "Transcription Complete", ["2 transcribed", "7s"]],
    [
      "stopped early",
      [page("a.jpg"), page("b.jpg", { stoppedEarly: "loop" })],
      "Check the pages that stopped early",
      ["1 transcribed", "1 stopped early", "7s"],
    ],
  ])("heading when %s", (_name, results, heading, parts) => {
    const value = stats({ startTime: 1000, endTime: 8500 });
    const counts = resultCounts(results, value, { id: "b1", files: [] });
    expect(resultsHeading(counts)).toBe(heading);
    expect(summaryParts(counts, value, 0)).toEqual(parts);
  });

  it.each([
    [900, "1s"],
    [0, "0s"],
  ])("a run of %d ms lasts %s", (elapsed, shown) => {
    const counts = resultCounts([page("a.jpg")], null, null);
    expect(summaryParts(counts, stats({ startTime: 1000, endTime: 1000 + elapsed }), 0)).toEqual(["1 transcribed", shown]);
  });

  it("duration in minutes, a running run measured to now, and the cost", () => {
    const counts = resultCounts([page("a.jpg")], null, null);
    expect(summaryParts(counts, stats({ startTime: 1000, totalCost: 0.01234 }), 1000 + 125_400)).toEqual([
      "1 transcribed",
      "2m 5s",
      "$0.0123 cost",
    ]);
  });
});

describe("transcription preview", () => {
  // 15 documents of two pages each; from the 11th on, each has a page that stopped early.
  const fifteen = Array.from({ length: 15 }, (_, d) => [
    page(`doc${d + 1} p1`, { parentFileName: `doc${d + 1}.pdf`, pageNumber: 1 }),
    page(`doc${d + 1} p2`, { parentFileName: `doc${d + 1}.pdf`, pageNumber: 2, stoppedEarly: d >= 10 ? "limit" : undefined }),
  ]).flat();

  it("shows all 15 groups when documents 11 to 15 have pages that stopped early", () => {
    const groups = groupResults(fifteen);
    const shown = previewGroups(groups);
    expect(shown).toHaveLength(15);
    expect(previewHeading(groups.length, shown.length)).toBe("Transcription Preview - First 10 files and all pages that stopped early");
  });

  it.each([
    [3, 3, "Transcription Preview"],
    [10, 10, "Transcription Preview"],
    [12, 10, "Transcription Preview - First 10 transcriptions of 12"],
  ])("%i groups, %i shown: %s", (total, shown, heading) => {
    expect(previewHeading(total, shown)).toBe(heading);
  });

  it("groups by document in order of first appearance, images by their own name", () => {
    const groups = groupResults([
      page("b.pdf p2", { parentFileName: "b.pdf", pageNumber: 2 }),
      page("a.jpg"),
      page("b.pdf p1", { parentFileName: "b.pdf", pageNumber: 1, stoppedEarly: "loop" }),
    ]);
    expect(groups.map((g) => [g.name, g.pages.length, groupNotes(g)])).toEqual([
      ["b.pdf", 2, ["(2 pages)", "Stopped early"]],
      ["a.jpg", 1, []],
    ]);
    expect([pageLabel(groups[0], 0), pageLabel(groups[0], 1), pageLabel(groups[1], 0)]).toEqual([
      "Page 2",
      "Page 1 · Stopped early",
      "",
    ]);
  });

  it("a page without a number is labelled by its place in the group; several stopped early are counted", () => {
    const [group] = groupResults([
      page("x1", { parentFileName: "x.pdf", stoppedEarly: "loop" }),
      page("x2", { parentFileName: "x.pdf", stoppedEarly: "recited" }),
    ]);
    expect(pageLabel(group, 1)).toBe("Page 2 · Stopped early");
    expect(groupNotes(group)).toEqual(["(2 pages)", "2 stopped early"]);
  });
});

describe("retry failed", () => {
  const base = { runFailed: true, sourceKnown: true, retrying: false, runAlive: false, taskShown: false };
  it.each([
    ["offered for a failed run with a known source", base, { shown: true, disabled: false, label: "Retry failed" }],
    ["not offered without a source folder", { ...base, sourceKnown: false }, { shown: false }],
    ["not offered when the run did not fail", { ...base, runFailed: false }, { shown: false }],
    ["retrying", { ...base, retrying: true }, { disabled: true, label: "Retrying\u2026" }],
    ["a task in the task bar", { ...base, taskShown: true }, { disabled: true, tooltip: "Available when the batch in progress finishes" }],
    ["a run alive in the window", { ...base, runAlive: true }, { disabled: true }],
  ])("%s", (_name, state, expected) => {
    expect(retryState(state)).toMatchObject(expected);
  });
});

describe("exports", () => {
  it("formats that read the original images ask for the source folder first", () => {
    expect(EXPORT_FORMATS.map((f) => formatSubtitle(f, false))).toEqual([
      "Locate source first",
      "Individual files",
      "Spreadsheet",
      "Text only",
      "Single file",
      "Locate source first",
    ]);
    expect(formatSubtitle(EXPORT_FORMATS[0], true)).toBe("Images embedded");
  });
});

describe("windowed list", () => {
  const even = rowOffsets(Array.from({ length: 10_000 }, () => 20));
  const mixed = rowOffsets([40, 90, 90, 40, 90]);
  it.each([
    ["top of a long list", even, 0, 200, { first: 0, end: 16 }],
    ["scrolled into the middle", even, 100_000, 200, { first: 4994, end: 5016 }],
    ["the bottom never runs past the last row", even, 199_800, 200, { first: 9984, end: 10_000 }],
    ["rows of different heights", mixed, 100, 90, { first: 0, end: 5 }],
    ["an empty list", rowOffsets([]), 0, 200, { first: 0, end: 0 }],
  ])("%s", (_name, offsets, scrollTop, height, expected) => {
    expect(visibleRows(offsets, scrollTop, height)).toEqual(expected);
  });

  it("finds the rows under the viewport without overscan", () => {
    expect(visibleRows(mixed, 100, 90, 0)).toEqual({ first: 1, end: 3 });
    expect(visibleRows(mixed, 130, 10, 0)).toEqual({ first: 2, end: 3 });
  });
});
