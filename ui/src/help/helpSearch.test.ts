import { describe, expect, it } from "vitest";

import { buildHelpIndex } from "./helpIndex";
import { searchHelp } from "./helpSearch";
import { highlightPieces } from "./highlight";
import type { HelpIndexEntry, HelpTopic } from "./types";

function entry(topicTitle: string, sectionId: string, sectionTitle: string, text: string, keywords = ""): HelpIndexEntry {
  return { topicId: topicTitle.toLowerCase().replace(/\W+/g, "-"), topicTitle, sectionId, sectionTitle, text, keywords };
}

const INDEX: HelpIndexEntry[] = [
  entry("Quick start", "set-up", "First-time setup", "Quick start: choose a folder, then quick start a batch.", "setup begin"),
  entry("Quick start", "first-batch", "Run your first batch", "Drop files and quick start.", "setup begin"),
  entry("Exporting", "export", "Export", "Click a format."),
  entry("Exporting", "formats", "Formats", "Export as PDF or export as CSV."),
  entry("Library", "page-xml", "Export a file", "A ZIP of pages.", "export ocr"),
  entry("Zebra notes", "many", "Notes", "pdf ".repeat(15)),
  entry("apple notes", "ten", "Notes", "pdf ".repeat(10)),
  entry("Émile notes", "twelve", "Notes", `${"pdf ".repeat(12)}aaaa`),
  entry("Operators", "symbols", "Symbols", "Use (a|b)* to match, or type <b>bold</b> as is."),
];

const english = new Intl.Collator("en");
const found = (query: string) => searchHelp(query, INDEX, english).map((hit) => `${hit.entry.topicTitle}/${hit.entry.sectionId} ${hit.score}`);

describe("help search scores and order", () => {
  it.each([
    // Topic title equal (100) for both sections; then the text's occurrences decide.
    ["Quick start", ["Quick start/set-up 104", "Quick start/first-batch 102"]],
    ["  quick START  ", ["Quick start/set-up 104", "Quick start/first-batch 102"]],
    // Topic title contains (40) plus section title equal (80), contains (35), keywords (20).
    ["export", ["Exporting/export 120", "Library/page-xml 55", "Exporting/formats 44"]],
    // Keywords count for every section of the topic; equal scores keep the index order.
    ["begin", ["Quick start/set-up 20", "Quick start/first-batch 20"]],
    // At most ten occurrences count, so 15, 10 and 12 tie at 20 and fall back to the collation
    // of the topic titles (code-unit order would put Zebra first and Émile last).
    ["pdf", ["apple notes/ten 20", "Émile notes/twelve 20", "Zebra notes/many 20", "Exporting/formats 2"]],
    // Occurrences do not overlap: "aaaa" holds "aa" twice, not three times.
    ["aa", ["Émile notes/twelve 4"]],
    ["a", []],
    ["", []],
    // Taken literally, never as a pattern.
    ["(a|b)*", ["Operators/symbols 2"]],
    [".*", []],
    ["<b>", ["Operators/symbols 2"]],
  ])("%j", (query, expected) => {
    expect(found(query)).toEqual(expected);
  });
});

describe("help search snippets", () => {
  const long = (text: string) => [entry("Long", "one", "One", text)];
  const snippet = (text: string, query: string) => searchHelp(query, long(text), english)[0]?.snippet;

  it("cuts 90 characters either side of the first occurrence, with ellipses where the text goes on", () => {
    const text = `${"a".repeat(150)} needle ${"b".repeat(150)} needle`;
    const at = text.indexOf("needle");
    expect(snippet(text, "NEEDLE")).toBe(`\u2026${text.slice(at - 90, at + 6 + 90)}\u2026`);
  });

  it("adds no ellipsis at an end the snippet reaches, and trims the cut", () => {
    expect(snippet("  Zoom in and out.   ", "zoom")).toBe("Zoom in and out.");
  });

  it.each([
    ["with an ellipsis where the text goes on", `${"word ".repeat(36)}tail end`, `${"word ".repeat(36).trim()}\u2026`],
    ["whole when it is short", " Zoom in and out. ", "Zoom in and out."],
  ])("gives the opening 180 characters when only a title matched, %s", (_case, text, expected) => {
    expect(searchHelp("long", long(text), english)[0].snippet).toBe(expected);
  });

  it("measures the cut in the original text when lower-casing changes lengths", () => {
    // "İ" lower-cases to two code units; positions found in a lower-cased copy would drift.
    const text = `${"İ".repeat(120)} target ${"x".repeat(120)}`;
    const at = text.indexOf("target");
    expect(snippet(text, "Target")).toBe(`\u2026${text.slice(at - 90, at + 6 + 90)}\u2026`);
  });

  it("never splits a character made of two code units", () => {
    // 90 code units before "needle" falls on the second half of a 𝔄; the cut moves back one.
    const text = `x${"𝔄".repeat(60)}yneedle`;
    expect(text.indexOf("needle") - 90).toBe(32);
    expect(snippet(text, "needle")).toBe(`\u2026${text.slice(31)}`);
  });
});

describe("highlighting", () => {
  it.each([
    ["Zoom In, Zoom Out", "zoom", ["[Zoom]", " In, ", "[Zoom]", " Out"]],
    ["type <b>bold</b>", "<b>", ["type ", "[<b>]", "bold</b>"]],
    ["a.b and axb", "a.b", ["[a.b]", " and axb"]],
    ["no match here", "zz", ["no match here"]],
    ["short query", "s", ["short query"]],
  ])("%j marked for %j", (text, query, pieces) => {
    expect(highlightPieces(text, query).map((piece) => (piece.marked ? `[${piece.text}]` : piece.text))).toEqual(pieces);
  });
});

describe("the index", () => {
  it("holds each section's plain text, the first with the topic summary before it", () => {
    const topic: HelpTopic = {
      id: "t",
      title: "Topic",
      group: "Guides",
      contentType: "how-to",
      keywords: ["one", "two words"],
      summary: ["Lead ", { kind: "strong", text: "text" }, "."],
      sections: [
        {
          id: "first",
          title: "First",
          blocks: [
            { kind: "paragraph", content: ["See ", { kind: "topicLink", text: "there", topicId: "x" }, "."] },
            { kind: "steps", items: [["Step one"], [{ kind: "code", text: "two" }]] },
            { kind: "table", header: ["A", "B"], rows: [[["a1"], ["b1"]], [["a2"], [{ kind: "link", text: "b2", href: "https://example.org" }]]] },
          ],
        },
        {
          id: "second",
          title: "Second",
          blocks: [
            { kind: "faqIndex", items: [{ question: "Why?", answer: ["Because."] }, { question: "How?", answer: ["So."] }] },
            { kind: "operatorTable" },
            { kind: "callout", tone: "info", content: ["Note"] },
          ],
        },
      ],
    };
    const operators = [
      { syntax: "word~", description: "Tolerant", example: "Maloney~", detail: "Finds misreads." },
      { syntax: "-word", description: "Exclude", example: "-obituary", detail: "Drops the page." },
    ];
    expect(buildHelpIndex([topic], operators)).toEqual([
      {
        topicId: "t",
        topicTitle: "Topic",
        sectionId: "first",
        sectionTitle: "First",
        text: "Lead text. See there. Step one two A B a1 b1 a2 b2",
        keywords: "one two words",
      },
      {
        topicId: "t",
        topicTitle: "Topic",
        sectionId: "second",
        sectionTitle: "Second",
        text: "Why? Because. How? So. word~ Tolerant Maloney~ Finds misreads. -word Exclude -obituary Drops the page. Note",
        keywords: "one two words",
      },
    ]);
  });
});
