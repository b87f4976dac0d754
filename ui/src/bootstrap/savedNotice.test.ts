// @vitest-environment jsdom
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { SAVED_NOTICE_MS, savedNoticeText, showSavedNotice } from "./savedNotice";

describe("saved-file notice", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    vi.useRealTimers();
    document.body.innerHTML = "";
  });

  it.each([
    [{ name: "report.pdf", folder: "Downloads" }, "Saved \u201creport.pdf\u201d to Downloads"],
    [{ name: "notes", folder: "" }, "Saved \u201cnotes\u201d"],
  ])("words %j", (event, text) => expect(savedNoticeText(event)).toBe(text));

  it("shows several notices as statuses at once and removes each after its time", () => {
    const first = showSavedNotice({ name: "a.txt", folder: "Exports" });
    vi.advanceTimersByTime(1000);
    showSavedNotice({ name: "b.txt", folder: "Exports" });
    const shown = () => [...document.querySelectorAll('[role="status"]')].map((n) => n.textContent);
    expect(shown()).toEqual(["Saved \u201ca.txt\u201d to Exports", "Saved \u201cb.txt\u201d to Exports"]);
    expect(first?.parentElement?.style.pointerEvents).toBe("none");

    vi.advanceTimersByTime(SAVED_NOTICE_MS + 300 - 1000);
    expect(shown()).toEqual(["Saved \u201cb.txt\u201d to Exports"]);
    vi.advanceTimersByTime(1000);
    expect(shown()).toEqual([]);
  });

  it.each([null, {}, { name: "" }, { name: 3, folder: "x" }])("ignores %j", (payload) => {
    expect(showSavedNotice(payload)).toBeNull();
    expect(document.querySelectorAll('[role="status"]').length).toBe(0);
  });
});
