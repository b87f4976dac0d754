import { describe, expect, it } from "vitest";

import { clickSelection, deleteSeveralQuestion, rowInfoLine, rowProgressLine, type Selection } from "./transcriptionsRules";
import type { BatchRow } from "./types";

const ids = ["b1", "b2", "b3", "b4", "b5", "b6"];
const none: Selection = { selected: new Set(), anchor: null };

function clicks(steps: [string, boolean][]): string[] {
  let selection = none;
  for (const [id, shift] of steps) selection = clickSelection(selection, ids, id, shift);
  return [...selection.selected].sort();
}

describe("Shift-click selection", () => {
  it.each([
    ["a plain click toggles one row", [["b3", false]], ["b3"]],
    ["shift after a click selects the range", [["b2", false], ["b5", true]], ["b2", "b3", "b4", "b5"]],
    ["a range upwards", [["b5", false], ["b2", true]], ["b2", "b3", "b4", "b5"]],
    ["shift on a selected row clears the range", [["b2", false], ["b5", true], ["b2", true]], []],
    ["shift with no earlier click toggles one row", [["b4", true]], ["b4"]],
    ["a second plain click deselects", [["b2", false], ["b2", false]], []],
  ] as [string, [string, boolean][], string[]][])("%s", (_name, steps, expected) => {
    expect(clicks(steps)).toEqual(expected);
  });
});

const row: BatchRow = {
  id: "b1",
  name: "Registers",
  createdAt: "2026-03-04T09:05:00", // local time, whatever the zone
  status: "completed",
  fileCount: 12,
  completedCount: 10,
  failedCount: 2,
  badge: "completed",
  actions: [],
  running: false,
};

describe("row lines", () => {
  it.each([
    ["no cost", row, "Mar 4, 2026, 09:05 AM • 10/12 files"],
    ["a cost with four decimals", { ...row, totalCost: 0.12345 }, "Mar 4, 2026, 09:05 AM • 10/12 files • $0.1235"],
    ["a zero cost is left out", { ...row, totalCost: 0 }, "Mar 4, 2026, 09:05 AM • 10/12 files"],
    ["a batch job names its model", { ...row, remote: { model: "claude-x" } }, "Mar 4, 2026, 09:05 AM • 10/12 files • batch job, claude-x"],
  ])("%s", (_name, given, expected) => {
    expect(rowInfoLine(given as BatchRow, "en-US").replace(/\u202f/g, " ")).toBe(expected);
  });

  it("a submitted batch before its first check says how many requests went out", () => {
    const sent = { ...row, status: "submitted", remote: { requestCount: 40 } };
    expect(rowProgressLine(sent, undefined)).toBe("40 requests sent · checking… · usually within an hour, 24 hours at most");
    expect(rowProgressLine(row, undefined)).toBeNull();
  });

  it.each([
    [1, "Delete 1 batch? This action cannot be undone."],
    [3, "Delete 3 batches? This action cannot be undone."],
  ])("asks before deleting %i", (n, question) => {
    expect(deleteSeveralQuestion(n)).toBe(question);
  });
});
