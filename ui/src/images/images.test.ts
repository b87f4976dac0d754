import { describe, expect, it } from "vitest";

import { pageTotals, uncountedPdfIds } from "./pageTotals";
import {
  applyToAllImages,
  editsFingerprint,
  hasEdits,
  needsProcessedPreview,
  CROP_DROPPED_BY_STRAIGHTEN,
  normaliseCrop,
  reframeEdits,
  rotateBy,
  stepZoom,
} from "./prepareRules";
import { neutralEdits, type QueueFileView } from "./types";

const image = (id: string): QueueFileView => ({ id, name: `${id}.png`, type: "image" });
const pdf = (id: string, pageCount?: number): QueueFileView => ({ id, name: `${id}.pdf`, type: "pdf", pageCount });

describe("pageTotals", () => {
  it.each([
    ["images count one page each", [image("a"), image("b")], [], { pages: 2, counting: false }],
    ["a counted PDF counts its pages", [image("a"), pdf("p", 12)], [], { pages: 13, counting: false }],
    ["an uncounted PDF is one page while counting", [pdf("p")], [], { pages: 1, counting: true }],
    ["a failed count stays one page and ends counting", [pdf("p"), pdf("q", 3)], ["p"], { pages: 4, counting: false }],
  ])("%s", (_name, files, failed, expected) => {
    expect(pageTotals(files, new Set(failed))).toEqual(expected);
  });

  it("lists only the PDFs still to count", () => {
    expect(uncountedPdfIds([image("a"), pdf("p"), pdf("q", 2), pdf("r")], new Set(["r"]))).toEqual(["p"]);
  });
});

describe("edits", () => {
  it.each([
    ["neutral", {}, false, false],
    ["brightness shows through the display filter", { brightness: 10 }, true, false],
    ["grayscale shows through the display filter", { grayscale: true }, true, false],
    ["rotation needs the processed preview", { rotation: 90 }, true, true],
    ["straightening needs it", { deskewAngle: -0.5 }, true, true],
    ["a crop needs it", { crop: { x: 1, y: 1, width: 50, height: 50 } }, true, true],
    ["sharpening needs it", { sharpen: 1 }, true, true],
    ["adaptive contrast needs it", { localContrast: 5 }, true, true],
  ])("%s", (_name, change, edited, processed) => {
    const edits = { ...neutralEdits, ...change };
    expect(hasEdits(edits)).toBe(edited);
    expect(needsProcessedPreview(edits)).toBe(processed);
  });

  it("fingerprints differ when any setting differs and not on key order", () => {
    const a = { ...neutralEdits, contrast: 5, crop: { x: 1, y: 2, width: 3, height: 4 } };
    const reordered = { crop: a.crop, ...neutralEdits, contrast: 5 };
    expect(editsFingerprint(reordered)).toBe(editsFingerprint(a));
    expect(editsFingerprint({ ...a, crop: { ...a.crop, height: 5 } })).not.toBe(editsFingerprint(a));
    expect(editsFingerprint({ ...a, contrast: 6 })).not.toBe(editsFingerprint(a));
  });
});

describe("controls", () => {
  it.each([
    [0, -90, 270],
    [270, 90, 0],
    [90, 90, 180],
  ] as const)("rotating %i by %i gives %i", (from, by, to) => {
    expect(rotateBy(from, by)).toBe(to);
  });

  it.each([
    [100, 1, 125],
    [500, 1, 500],
    [50, -1, 50],
    [75, -1, 50],
  ] as const)("zoom %i stepped %i is %i", (from, direction, to) => {
    expect(stepZoom(from, direction)).toBe(to);
  });

  it.each([
    ["a drag up and left is turned around", { x: 60, y: 70, width: -20, height: -30 }, { x: 40, y: 40, width: 20, height: 30 }],
    ["a drag past the edge is kept inside", { x: 90, y: -5, width: 20, height: 50 }, { x: 90, y: 0, width: 10, height: 45 }],
    ["a click without a drag stores nothing", { x: 30, y: 30, width: 0, height: 10 }, undefined],
  ])("%s", (_name, rect, expected) => {
    expect(normaliseCrop(rect)).toEqual(expected);
  });

  // The strip along the page's top edge, wherever a turn puts that edge.
  const top = { x: 10, y: 0, width: 80, height: 20 };
  it.each([
    ["a right turn puts the top edge on the right", 0, 90, { rotation: 90, crop: { x: 80, y: 10, width: 20, height: 80 } }],
    ["a left turn puts it on the left", 0, -90, { rotation: 270, crop: { x: 0, y: 10, width: 20, height: 80 } }],
    ["turned upside down it is along the bottom", 90, 90, { rotation: 180, crop: { x: 10, y: 80, width: 80, height: 20 } }],
  ] as const)("a crop turns with its page: %s", (_name, from, quarter, expected) => {
    let edits = { ...neutralEdits, crop: top };
    for (let turned = 0; turned !== from; turned = rotateBy(turned, 90)) edits = { ...edits, ...reframeEdits(edits, { quarter: 90 }).partial };
    expect(reframeEdits(edits, { quarter }).partial).toEqual(expected);
  });

  it("straightening drops a crop and says so; without a crop, or at the same angle, nothing is dropped", () => {
    const cropped = { ...neutralEdits, crop: top };
    expect(reframeEdits(cropped, { deskewAngle: 1.5 })).toEqual({ partial: { deskewAngle: 1.5, crop: undefined }, notice: CROP_DROPPED_BY_STRAIGHTEN });
    expect(reframeEdits(cropped, { deskewAngle: 0 })).toEqual({ partial: { deskewAngle: 0 } });
    expect(reframeEdits(neutralEdits, { deskewAngle: 1.5 })).toEqual({ partial: { deskewAngle: 1.5 } });
  });

  it("Apply to All Images leaves PDFs alone", () => {
    const edits = { ...neutralEdits, grayscale: true };
    const [a, p] = applyToAllImages([image("a"), pdf("p", 2)], edits);
    expect(a.edits).toEqual(edits);
    expect(p.edits).toBeUndefined();
  });
});
