import { describe, expect, it } from "vitest";

import { clampPage, firstPage, fitWidthZoom, highlightRect, libraryPageUrl, wheelZoom } from "./viewerRules";

describe("highlight geometry", () => {
  it("pads the box and puts its top 0.8 h above the baseline", () => {
    // A 40-point word, 10 points high, on the baseline 700 points up a 792-point page.
    const rect = highlightRect({ x: 100, y: 700, w: 40, h: 10 }, 792);
    expect(rect.left).toBeCloseTo(98);
    expect(rect.width).toBeCloseTo(44);
    expect(rect.top).toBeCloseTo(792 - 700 - 8 - 2);
    expect(rect.height).toBeCloseTo(14);
  });

  it.each([
    ["a narrow box is at least 6 points wide", { x: 50, y: 100, w: 0.5, h: 3 }, "width", 6],
    ["a thin box is at least 10 points high", { x: 50, y: 100, w: 20, h: 2 }, "height", 10],
  ] as const)("%s, around its middle", (_case, box, side, size) => {
    const rect = highlightRect(box, 800);
    expect(rect[side]).toBe(size);
    expect(rect.left + rect.width / 2).toBeCloseTo(box.x + box.w / 2);
  });
});

describe("zoom", () => {
  it.each([
    ["steps in", 1, -1, false, 1.25],
    ["steps out twice as far with Shift", 1, 1, true, 0.5],
    ["stops at 6", 5.9, -1, false, 6],
    ["stops at 0.1", 0.2, 1, false, 0.1],
  ])("the wheel %s", (_case, zoom, delta, shift, expected) => expect(wheelZoom(zoom, delta, shift)).toBeCloseTo(expected));

  it("fits the page to the view's width less its margin, within range", () => {
    expect(fitWidthZoom(1232, 600)).toBeCloseTo(2);
    expect(fitWidthZoom(100, 20000)).toBe(0.1);
  });
});

describe("the first page", () => {
  const target = { libraryId: "L", docHash: "abc", relativePath: "a.pdf", fileName: "a.pdf", pageNumber: 3 };
  it.each([
    ["the remembered page of this document", { key: "L:abc", page: 7 }, { page: 7, remembered: true }],
    ["the target's page when another document was remembered", { key: "L:def", page: 7 }, { page: 3, remembered: false }],
    ["the target's page when nothing was remembered", null, { page: 3, remembered: false }],
  ])("is %s", (_case, remembered, expected) => expect(firstPage(target, remembered)).toEqual(expected));

  it.each([
    [0, 5, 1],
    [9, 5, 5],
    [2.4, 5, 2],
  ])("page %d of %d is clamped to %d", (page, count, expected) => expect(clampPage(page, count)).toBe(expected));
});

it("a page's address keeps spaces and plus signs of the path apart", () => {
  expect(libraryPageUrl("L", "1890/Issue 10+.pdf", 2)).toBe("quillmark://library-page/render?id=L&path=1890%2FIssue%2010%2B.pdf&page=2");
});
