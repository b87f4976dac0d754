import { describe, expect, it } from "vitest";

import { defaultPlace } from "../state/place";
import { createAppStore } from "../state/store";
import type { RemoteProgress, SettingsPart } from "../state/types";
import { applyJobsEvent, remoteProgressLine } from "./jobsEvents";

const waiting: RemoteProgress = {
  batchId: "b1",
  batchName: "Letters",
  provider: "anthropic",
  state: "running",
  total: 10,
  succeeded: 3,
  failed: 0,
  checkedAt: 1_000_000,
};

describe("jobs events", () => {
  it("replaces the waiting batches, logs what came back and names the finished batches", () => {
    const store = createAppStore({ settings: {} } as SettingsPart, defaultPlace());
    store.getState().setRemoteProgress({ old: { ...waiting, batchId: "old" } });
    const finished: string[] = [];
    applyJobsEvent(
      store,
      {
        waiting: [waiting, { notABatch: true }],
        finished: ["b0", 7],
        logs: [{ level: "success", message: '"Old" is back from Anthropic.' }, { level: "loud", message: "x" }],
      },
      (id) => finished.push(id),
    );
    expect(Object.keys(store.getState().remoteProgress)).toEqual(["b1"]);
    expect(store.getState().logs.map((entry) => entry.message)).toEqual(['"Old" is back from Anthropic.']);
    expect(finished).toEqual(["b0"]);
  });

  it.each([
    ["a fresh check", waiting, 1_030_000, "3 of 10 requests done · checked just now · usually within an hour, 24 hours at most"],
    ["failures and an older check", { ...waiting, failed: 2 }, 1_150_000, "5 of 10 requests done (2 failed) · checked 3 min ago · usually within an hour, 24 hours at most"],
    ["an error instead of the progress", { ...waiting, error: "Add your Anthropic API key in Settings to collect these results." }, 1_000_000, "Add your Anthropic API key in Settings to collect these results."],
  ])("the progress line for %s", (_name, progress, now, line) => {
    expect(remoteProgressLine(progress, now)).toBe(line);
  });
});
