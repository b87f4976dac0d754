import { describe, expect, it } from "vitest";

import { clampRotation, regionBetween, regionLabel, reordered, resizedRegion, rotationLabel } from "./clipRules";

describe("clip regions", () => {
  it.each([
    ["a drag either way", { x: 100, y: 80 }, { x: 20, y: 10 }, { x: 20, y: 10, width: 80, height: 70 }],
    ["a drag past the page's edge, clamped", { x: 590, y: 700 }, { x: 700, y: 900 }, { x: 590, y: 700, width: 22, height: 92 }],
    ["a drag smaller than 8 points", { x: 10, y: 10 }, { x: 17, y: 40 }, null],
  ])("%s", (_case, from, to, expected) => expect(regionBetween(from, to, 612, 792)).toEqual(expected));

  it("a corner dragged across the opposite one keeps 8 points and the page", () => {
    const region = { id: "a", x: 100, y: 100, width: 50, height: 50 };
    expect(resizedRegion(region, { x: 100, y: 100 }, { x: 103, y: 40 }, 612, 792)).toMatchObject({ x: 100, y: 40, width: 8, height: 60 });
    expect(resizedRegion(region, { x: 100, y: 100 }, { x: -30, y: 900 }, 612, 792)).toMatchObject({ x: 0, y: 100, width: 100, height: 692 });
  });

  it("labels and order", () => {
    expect(regionLabel({ id: "a", x: 0, y: 0, width: 120.4, height: 80.6 }, 0)).toBe("#1 · 120×81");
    expect(regionLabel({ id: "a", x: 0, y: 0, width: 1, height: 1, isHeader: true }, 2)).toBe("#3 · Header");
    expect(reordered(["a", "b", "c"], 2, 0)).toEqual(["c", "a", "b"]);
  });
});

describe("rotation", () => {
  it.each([
    [0.3, 0.25, "+0.25°"],
    [-20, -15, "-15.00°"],
    [0, 0, "0.00°"],
  ])("%d° is kept as %d° and reads %s", (asked, kept, label) => {
    expect(clampRotation(asked)).toBe(kept);
    expect(rotationLabel(clampRotation(asked))).toBe(label);
  });
});
