import { describe, expect, it } from "vitest";

import {
  aboutLine,
  canStart,
  cardProgress,
  cardStatus,
  estimateSentence,
  selectionButtonLabel,
  selectionScope,
  type StartCheck,
} from "./batchCleanupRules";
import type { RemoteCleanupRecord } from "./types";

function record(partial: Partial<RemoteCleanupRecord>): RemoteCleanupRecord {
  return {
    id: "r1",
    libraryId: "lib",
    label: "Papers",
    provider: "anthropic",
    model: "claude-a",
    mode: "text-image",
    submittedAt: "",
    updatedAt: "",
    jobs: [],
    items: {},
    cleaned: 0,
    failed: 0,
    costUsd: 0,
    uploading: false,
    ...partial,
  };
}

const job = (imported: boolean) => ({ provider: "anthropic", id: "j", model: "m", requestCount: 1, submittedAt: "", imported });
// Two pages, the second sent in two parts: three items, two pages.
const items = {
  c1: { docHash: "a", pageNumber: 1 },
  c2: { docHash: "a", pageNumber: 2, part: 0, parts: 2 },
  c3: { docHash: "a", pageNumber: 2, part: 1, parts: 2 },
};

describe("summary card", () => {
  it.each([
    ["sending here", record({ uploading: true, jobs: [job(false)], items }), { r1: { prepared: 3, total: 9 } },
      "Sending to Anthropic: 3 of 9 pages prepared, 1 jobs sent. Keep this tab open until every page is sent."],
    ["sending elsewhere", record({ uploading: true, items, pagesPlanned: 5 }), {}, "Sending to Anthropic: 2 of 5 pages sent so far."],
    ["waiting", record({ jobs: [job(true), job(false)], items, provider: "google" }), {}, "Waiting at Google: 1 of 2 jobs back."],
    ["stopped and waiting", record({ jobs: [job(false)], items, stopped: true, pagesPlanned: 4 }), {},
      "Sending stopped after 2 of 4 pages. Waiting at Anthropic: 0 of 1 jobs back."],
    ["finished", record({ jobs: [job(true)], items, finishedAt: "t" }), {}, "Finished: all 2 pages are back."],
    ["stopped before sending", record({ stopped: true, finishedAt: "t" }), {},
      "Sending stopped before any pages were sent. Batch clean the folder again to send them."],
  ])("%s", (_name, shown, uploads, status) => {
    expect(cardStatus(shown, uploads)).toBe(status);
  });

  it("counts pages, not parts, in its bar", () => {
    expect(cardProgress(record({ jobs: [job(false)], items, cleaned: 1 }), {})).toEqual({ done: 1, total: 2 });
  });
});

describe("start button", () => {
  const ready = { provider: "anthropic", providerLabel: "Anthropic", hasKey: true, isLocal: false };
  const base: StartCheck = { liveRunning: false, sending: false, fileCount: 3, budget: 1, batch: false, estimate: 2.4, ready };
  it.each([
    ["ready live, estimate over the cap", base, true],
    ["batch with the estimate over the cap", { ...base, batch: true }, false],
    ["batch within the cap", { ...base, batch: true, budget: 3 }, true],
    ["no budget", { ...base, budget: null }, false],
    ["no key", { ...base, ready: { ...ready, hasKey: false } }, false],
    ["local server without key", { ...base, ready: { ...ready, hasKey: false, isLocal: true } }, true],
    ["a live run going", { ...base, liveRunning: true }, false],
  ])("%s", (_name, check, enabled) => {
    expect(canStart(check)).toBe(enabled);
  });
});

it.each([
  [1, true, "About to clean 1 PDF using Google. Each page is sent with its image. Pages already cleaned will be skipped."],
  [3, false, "About to clean 3 PDFs using Google. Each page is sent with its image. Pages already cleaned will be re-cleaned."],
])("tells what %i PDFs will be cleaned", (files, skip, line) => {
  expect(aboutLine(files, "Google", skip)).toBe(line);
});

it("adds what the estimate means unless it is still being worked out", () => {
  expect(estimateSentence("About $2.40 for 120 pages", true)).toBe(
    "About $2.40 for 120 pages at batch prices. Approximate, from each page's OCR text length.",
  );
  expect(estimateSentence("Counting pages…", false)).toBe("Counting pages…");
});

it("turns the browser's selection into folders and files", () => {
  const scope = selectionScope("lib", new Set(["d:1880", "f:1881/issue.pdf", "d:1882"]));
  expect(scope).toEqual({ libraryId: "lib", folders: ["1880", "1882"], files: ["1881/issue.pdf"] });
  expect(selectionButtonLabel(scope!)).toBe("Batch clean 2 folders, 1 file");
  expect(selectionScope("lib", new Set())).toBeNull();
});
