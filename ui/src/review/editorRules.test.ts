import { describe, expect, it } from "vitest";

import {
  arrowMove,
  boxFromCorners,
  boxIsBigEnough,
  foundMessage,
  lineIndexAtCaret,
  lineList,
  modifiedAfterSave,
  moveBox,
  zoomByWheel,
  zoomIn,
  zoomOut,
} from "./editorRules";
import { SaveQueue } from "./saveQueue";

describe("zoom", () => {
  it.each([
    ["in at the top stays", zoomIn(500), 500],
    ["out at the bottom stays", zoomOut(50), 50],
    ["in by a step", zoomIn(100), 125],
    ["wheel up zooms in", zoomByWheel(100, -120), 125],
    ["wheel down zooms out", zoomByWheel(100, 120), 75],
  ])("%s", (_name, got, want) => expect(got).toBe(want));
});

describe("line list", () => {
  it("numbers lines in the text and leaves blank ones out", () => {
    expect(lineList("first\n\n  second  \n")).toEqual([
      { number: 1, text: "first" },
      { number: 3, text: "second" },
    ]);
  });
  it.each([
    [0, 0],
    [6, null], // the blank line
    [9, 1],
  ])("caret at %i selects line index %s", (caret, index) => {
    expect(lineIndexAtCaret("first\n\n  second", caret)).toBe(index);
  });
});

describe("messages", () => {
  it.each([
    [1, false, 'Found 1 result for "smith"'],
    [3, false, 'Found 3 results for "smith"'],
    [500, true, 'Found 500+ results for "smith"'],
  ])("%i results", (n, capped, text) => expect(foundMessage(n, capped, "smith")).toBe(text));
});

describe("keys and boxes", () => {
  it.each([
    ["ArrowLeft", false, false, "previous"],
    ["ArrowDown", false, false, "next"],
    ["ArrowRight", true, false, null],
    ["ArrowRight", false, true, null],
    ["a", false, false, null],
  ] as const)("%s (in a field %s, dialog %s)", (key, inField, dialogOpen, move) => {
    expect(arrowMove(key, { inField, dialogOpen })).toBe(move);
  });

  it("ignores a box under 3 screen pixels either way", () => {
    expect(boxIsBigEnough(2, 40)).toBe(false);
    expect(boxIsBigEnough(40, -2)).toBe(false);
    expect(boxIsBigEnough(3, 3)).toBe(true);
  });

  it("keeps a moved box inside the picture and orders drawn corners", () => {
    const moved = moveBox([0.8, 0.1, 0.95, 0.2], 0.2, -0.5);
    [0.85, 0, 1, 0.1].forEach((value, i) => expect(moved[i]).toBeCloseTo(value, 9));
    expect(boxFromCorners([0.5, 0.6], [0.2, 0.1])).toEqual([0.2, 0.1, 0.5, 0.6]);
  });

  it("keeps the page modified when typing went on during a save", () => {
    expect(modifiedAfterSave(4, 4)).toBe(false);
    expect(modifiedAfterSave(4, 6)).toBe(true);
  });
});

describe("save queue", () => {
  it("runs saves one after another, each with what it captured, past a failure", async () => {
    const queue = new SaveQueue();
    const written: string[] = [];
    let running = 0;
    const save = (page: string, fail = false) =>
      queue.enqueue(async () => {
        running += 1;
        expect(running).toBe(1);
        await new Promise((resolve) => setTimeout(resolve, 5));
        running -= 1;
        if (fail) throw new Error("disk full");
        written.push(page);
      });
    const results = await Promise.allSettled([save("p1"), save("p2", true), save("p3")]);
    expect(results.map((r) => r.status)).toEqual(["fulfilled", "rejected", "fulfilled"]);
    expect(written).toEqual(["p1", "p3"]);
    expect(queue.size).toBe(0);
  });
});
