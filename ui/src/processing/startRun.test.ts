import { beforeAll, beforeEach, describe, expect, it } from "vitest";

import { connectBridge, type HostChannel } from "../bootstrap/bridge";
import { defaultPlace } from "../state/place";
import { appStore, createAppStore, installAppStore } from "../state/store";
import type { QueueFile, Settings, SettingsPart } from "../state/types";
import { startLiveRun, startTestRun } from "./startRun";

// A host that records run_start and answers it as the test says.
const sent: Record<string, unknown>[] = [];
let answer: { ok: boolean; payload: string } = { ok: true, payload: '{"started":true}' };

beforeAll(async () => {
  let reply: (id: number, ok: boolean, payload: string) => void = () => {};
  const channel: HostChannel = {
    invoke(id, command, argsJson) {
      if (command === "run_start") sent.push(JSON.parse(argsJson));
      queueMicrotask(() => reply(id, answer.ok, answer.payload));
    },
    replied: { connect: (handler) => void (reply = handler) },
    hostEvent: { connect: () => {} },
  };
  (globalThis as { window?: unknown }).window = { __qmHostBridge: Promise.resolve(channel) };
  await connectBridge();
});

function part(): SettingsPart {
  const settings = { selectedProvider: "openrouter", selectedModels: ["m1", "m2"], threadCount: 3, providers: {} } as unknown as Settings;
  return { settings, workingDirectoryName: null, lastLibrarySearchScope: null, librarySearchSort: { key: "fileName", dir: "asc" } };
}

const doc = (id: string, type: "image" | "pdf", pageCount?: number): QueueFile => ({
  id,
  path: `/scans/${id}`,
  name: id,
  size: 1,
  type,
  status: "queued",
  pageCount,
});

beforeEach(() => {
  sent.length = 0;
  answer = { ok: true, payload: '{"started":true}' };
  installAppStore(createAppStore(part(), defaultPlace()));
  const state = appStore().getState();
  state.setFiles([doc("deed.pdf", "pdf", 9), doc("a.png", "image")]);
  state.setPendingSourceDirectory("/scans");
  state.addLog({ level: "info", message: "from before" });
});

const logLines = () => appStore().getState().logs.map((entry) => `${entry.level}: ${entry.message}`);

describe("starting runs", () => {
  it("Start sends the whole queue with the run's provider, models, workers and source folder", async () => {
    await startLiveRun();
    expect(sent).toEqual([
      {
        files: [{ id: "deed.pdf", path: "/scans/deed.pdf" }, { id: "a.png", path: "/scans/a.png" }],
        provider: "openrouter",
        models: ["m1", "m2"],
        workers: 3,
        sourceFolder: "/scans",
      },
    ]);
    const state = appStore().getState();
    // The counters wait for the core's, which count pages, not the 2 documents.
    expect([state.view, state.isProcessing, state.processingStats]).toEqual(["processing", true, null]);
    expect(logLines()).toEqual(["info: Starting transcription of 2 file(s)"]);
  });

  it("the test run asks the core for the first pages of the whole queue", async () => {
    await startTestRun(10);
    expect(sent[0].files).toEqual([{ id: "deed.pdf", path: "/scans/deed.pdf" }, { id: "a.png", path: "/scans/a.png" }]);
    expect(sent[0].testRun).toBe(true);
    expect(sent[0].pageLimit).toBeUndefined();
    expect(logLines()).toEqual(["info: Test run: transcribing the first 5 pages now"]);
  });

  it("a run already going on in the window is shown instead of starting another", async () => {
    appStore().getState().applyRunUpdate({ isProcessing: true });
    await startLiveRun();
    expect(sent).toEqual([]);
    expect(appStore().getState().view).toBe("processing");
    expect(logLines()).toContain("warning: A transcription is already running in this window. Wait for it to finish or cancel it first.");
  });

  it("a start the host refuses leaves the reason in the log and nothing processing", async () => {
    answer = { ok: false, payload: "InvalidError: /scans/a.png is not a supported file" };
    await startLiveRun();
    const state = appStore().getState();
    expect(state.isProcessing).toBe(false);
    expect(logLines().slice(-1)[0]).toMatch(/^error: Failed to start: .*not a supported file$/);
  });
});
