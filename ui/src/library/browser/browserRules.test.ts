import { describe, expect, it } from "vitest";

import { clickSelection, fileStatus, folderStatus, formatSize } from "./browserRules";

describe("formatSize", () => {
  it.each([
    [1023, "1023 B"],
    [1024, "1 KB"],
    [1024 * 1024 - 1, "1024 KB"],
    [5.25 * 1024 * 1024, "5.3 MB"],
    [3 * 1024 ** 3, "3.00 GB"],
  ])("%d bytes read %s", (bytes, text) => expect(formatSize(bytes)).toBe(text));
});

describe("clean-up status", () => {
  it.each([
    ["never cached", null, 0, "Not indexed", "muted"],
    ["no text", 0, 0, "No text", "muted"],
    ["none cleaned", 4, 0, "0 / 4 cleaned", "muted"],
    ["partly", 4, 1, "1 / 4 cleaned", "partial"],
    ["all, even past the text pages", 4, 5, "5 / 4 cleaned", "complete"],
  ])("a file %s", (_case, textPages, cleaned, text, tone) => {
    expect(fileStatus(textPages, cleaned)).toMatchObject({ text, tone });
  });

  it("a folder of two fully and one partly cleaned PDFs out of four is 2 of 4 with its bar at 63%", () => {
    const status = folderStatus({ cleaned: 2, partly: 1, counted: 3 }, 4);
    expect(status?.text).toBe("2 of 4 cleaned");
    expect(Math.round((status?.bar ?? 0) * 100)).toBe(63);
    expect(status?.title).toBe("2 of 4 PDFs have all their pages cleaned. 1 more is partly cleaned.");
  });

  it.each([
    ["one of two", { cleaned: 1, partly: 0, counted: 2 }, 2, "1 of 2 PDFs has all its pages cleaned."],
    ["none of one", { cleaned: 0, partly: 1, counted: 1 }, 1, "0 of 1 PDF have all their pages cleaned. 1 more is partly cleaned."],
  ])("a folder's title with %s", (_case, tally, count, title) => expect(folderStatus(tally, count)?.title).toBe(title));

  it.each([
    ["every PDF cleaned", { cleaned: 3, partly: 0, counted: 3 }, 3, "All cleaned"],
    ["more documents indexed than the count says", { cleaned: 3, partly: 0, counted: 3 }, 2, "All cleaned"],
    ["count unknown", { cleaned: 1, partly: 2, counted: 5 }, null, "1 of 5 cleaned"],
  ])("a folder with %s", (_case, tally, count, text) => expect(folderStatus(tally, count)?.text).toBe(text));

  it("a folder with nothing cleaned shows nothing", () => expect(folderStatus({ cleaned: 0, partly: 0, counted: 9 }, 9)).toBeNull());
});

describe("selection", () => {
  const order = ["d:a", "d:b", "f:1.pdf", "f:2.pdf", "f:3.pdf"];

  it("Shift-clicking a file after clicking a folder selects every folder and file between them", () => {
    const first = clickSelection(new Set(), order, "d:b", null, false);
    expect([...clickSelection(first, order, "f:3.pdf", "d:b", true)].sort()).toEqual(["d:b", "f:1.pdf", "f:2.pdf", "f:3.pdf"]);
  });

  it("a Shift-click on a selected row clears the range, backwards too", () => {
    const all = new Set(order);
    expect([...clickSelection(all, order, "d:a", "f:2.pdf", true)]).toEqual(["f:3.pdf"]);
  });

  it("a Shift-click without an earlier click toggles one row", () => {
    expect([...clickSelection(new Set(), order, "f:2.pdf", null, true)]).toEqual(["f:2.pdf"]);
  });
});
