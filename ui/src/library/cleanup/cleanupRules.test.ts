import { describe, expect, it } from "vitest";

import { cleanedMessage, cleanupSubtitle, shortCleanupNotice } from "./cleanupRules";
import type { CleanupRecord } from "../viewer/types";

const record = (fields: Partial<CleanupRecord>): CleanupRecord => ({
  docHash: "a",
  pageNumber: 1,
  mode: "text-image",
  cleanedText: "",
  model: "scribe-1",
  provider: "local",
  createdAt: "",
  ...fields,
});

describe("the dialog's texts", () => {
  it.each([
    ["no record", null, null, "No cleanup yet for this page"],
    ["no record after a failed but paid run", null, 0.0012, "No cleanup yet for this page · $0.0012"],
    ["a text-only record with its cost", record({ mode: "text", cost: 0.01 }), null, "scribe-1 · Text only · $0.0100"],
    ["a record of unknown cost", record({}), null, "scribe-1"],
  ])("the subtitle with %s", (_case, shown, last, text) => expect(cleanupSubtitle(shown, last)).toBe(text));

  it.each([
    [0.42, false, "This cleanup has 42% as many words"],
    [0.6, false, null],
    [0.2, true, null],
    [null, false, null],
  ])("a ratio of %s (transcription %s) warns: %s", (ratio, transcription, start) => {
    const notice = shortCleanupNotice(ratio, transcription);
    if (start === null) expect(notice).toBeNull();
    else expect(notice).toMatch(new RegExp(`^${start}`));
  });

  it("the log line names the cost only when one was reported", () => {
    expect(cleanedMessage(3, "a.pdf", 0.00012)).toBe("Cleaned page 3 of a.pdf (cost $0.0001)");
    expect(cleanedMessage(3, "a.pdf", undefined)).toBe("Cleaned page 3 of a.pdf");
  });
});
