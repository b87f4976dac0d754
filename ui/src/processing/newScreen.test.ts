import { describe, expect, it } from "vitest";

import { formatSize, pagesLabel } from "../images/queueFormat";
import type { QueueFileView } from "../images/types";
import { blockerText, firstBlocker, readinessWarnings, type ReadinessInput } from "./readiness";
import { batchModeInForce, isBatchCapable, modelsInUse, startBadge, startLabel, startTooltip } from "./runBarRules";
import { offersTestRun, testRunPageCount } from "./testRunQueue";

const image = (id: string): QueueFileView => ({ id, name: `${id}.png`, type: "image" });
const pdf = (id: string, pageCount?: number): QueueFileView => ({ id, name: `${id}.pdf`, type: "pdf", pageCount });

function readiness(partial: Partial<ReadinessInput> = {}): ReadinessInput {
  return { fileCount: 2, provider: "openrouter", apiKey: "sk-1", hasWorkingFolder: true, baseUrl: "", ...partial };
}

describe("readiness", () => {
  it.each([
    ["everything set", {}, null],
    ["an empty queue comes first", { fileCount: 0, apiKey: "", hasWorkingFolder: false }, "Add files to start transcription"],
    ["a blank key before the folder", { apiKey: "  ", hasWorkingFolder: false }, "Set up your API key in Settings first"],
    ["no working folder", { hasWorkingFolder: false }, "Select a working folder first"],
    ["local needs no key but its address", { provider: "local", apiKey: "" }, "Configure local server URL in Settings first"],
    ["local with an address and no folder", { provider: "local", apiKey: "", baseUrl: "http://127.0.0.1:1234/v1", hasWorkingFolder: false }, "Select a working folder first"],
    ["local with an address", { provider: "local", apiKey: "", baseUrl: "http://127.0.0.1:1234/v1" }, null],
  ] as const)("%s", (_name, partial, expected) => {
    const blocker = firstBlocker(readiness(partial));
    expect(blocker && blockerText(blocker)).toBe(expected);
  });

  it.each([
    ["an empty queue shows none", { fileCount: 0, apiKey: "", hasWorkingFolder: false }, []],
    ["no key: only the key warning", { apiKey: "", hasWorkingFolder: false }, ["Please configure your API key in Settings to start processing"]],
    ["local, no key, no folder: only the folder warning", { provider: "local", apiKey: "", hasWorkingFolder: false }, ["Please select a working directory to save your transcriptions"]],
    ["ready: none", {}, []],
  ] as const)("warnings: %s", (_name, partial, expected) => {
    expect(readinessWarnings(readiness(partial))).toEqual(expected);
  });
});

describe("test run", () => {
  // Which documents the test takes is the core's rule, tested there.
  it("a queue of 7 pages offers a test of 5", () => {
    expect(offersTestRun(4, 7)).toBe(true);
    expect(testRunPageCount(7)).toBe(5);
  });

  it.each([
    [3, 3, false],
    [1, 5, false],
    [1, 6, true],
    [0, 0, false],
  ])("%i documents with %i pages offer a test run: %s", (files, pages, offered) => {
    expect(offersTestRun(files, pages)).toBe(offered);
  });
});

describe("run bar", () => {
  it("switching from Anthropic in batch mode to OpenRouter makes the run live and keeps the stored mode", () => {
    expect(batchModeInForce("anthropic", "batch")).toBe(true);
    expect(isBatchCapable("openrouter")).toBe(false);
    expect(batchModeInForce("openrouter", "batch")).toBe(false);
    expect(batchModeInForce("google", "batch")).toBe(true);
    expect(batchModeInForce("anthropic", undefined)).toBe(false);
  });

  it.each([
    ["the chosen models", ["a", "b"], "p", ["a", "b"]],
    ["none chosen: the configured primary", [], "p", ["p"]],
    ["none at all", [], " ", []],
  ])("models in use: %s", (_name, selected, primary, expected) => {
    expect(modelsInUse(selected, primary)).toEqual(expected);
  });

  it.each([
    ["one page, one model, no answer yet", { pages: 1, modelCount: 1, counting: false, estimate: null }, "1 page"],
    ["grouped pages, two models, a figure", { pages: 1234, modelCount: 2, counting: false, estimate: "~$1,234" }, "1,234 pages × 2 models · ~$1,234"],
    ["no price data", { pages: 3, modelCount: 1, counting: false, estimate: "no price data" }, "3 pages · no price data"],
    ["counting hides an older figure", { pages: 3, modelCount: 1, counting: true, estimate: "~$0.02" }, "3 pages · counting pages…"],
  ])("badge: %s", (_name, input, expected) => {
    expect(startBadge({ ...input, locale: "en-US" })).toBe(expected);
  });

  it.each([
    ["not ready names the blocker", "Add files to start transcription", false, "x.", "Add files to start transcription"],
    ["live", null, false, "Based on your test run's real cost per page.", "Start transcribing your documents. Based on your test run's real cost per page."],
    ["batch", null, true, "E.", "Send every page as a batch job. E."],
    ["no explanation yet", null, false, null, "Start transcribing your documents."],
  ])("tooltip: %s", (_name, blocker, batch, explanation, expected) => {
    expect(startTooltip(blocker, batch, explanation)).toBe(expected);
  });

  it("labels Start by mode", () => {
    expect([startLabel(false), startLabel(true)]).toEqual(["Start", "Send batch"]);
  });
});

describe("queue rows", () => {
  it.each([
    [512, "512 B"],
    [1536, "1.5 KB"],
    [15 * 1024, "15.0 KB"],
    [2097152, "2.0 MB"],
    [5 * 1024 * 1024 * 1024, "5120.0 MB"],
  ])("%i bytes read %s", (bytes, text) => {
    expect(formatSize(bytes)).toBe(text);
  });

  it.each([
    ["an image", image("a"), false, null],
    ["a one-page PDF", pdf("p", 1), false, null],
    ["a counted PDF", pdf("p", 3), false, "• 3 pages"],
    ["a PDF being counted", pdf("p"), false, "• counting pages…"],
    ["a PDF whose count failed", pdf("p"), true, "• pages unknown"],
  ])("pages of %s", (_name, file, failed, expected) => {
    expect(pagesLabel(file, failed)).toBe(expected);
  });
});
