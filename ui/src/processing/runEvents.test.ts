import { describe, expect, it } from "vitest";

import { defaultPlace } from "../state/place";
import { createAppStore } from "../state/store";
import type { QueueFile, SettingsPart } from "../state/types";
import { applyRunEvent, installRunEvents, RUN_EVENT } from "./runEvents";

function storeWithQueue() {
  const store = createAppStore({ settings: {} } as SettingsPart, defaultPlace());
  const file = { id: "q1", path: "/d/a.jpg", name: "a.jpg", size: 1, type: "image", status: "queued" } as QueueFile;
  store.getState().addFiles([file]);
  return store;
}

const stats = { batchId: "b1", total: 2, completed: 1, failed: 0, versionsCompleted: 0, totalCost: 0.01, startTime: 5 };

describe("run events", () => {
  it("applies fields, appends results, logs, queue changes and the view", () => {
    const store = storeWithQueue();
    applyRunEvent(store, {
      fields: { isProcessing: true, processingStats: stats, notARunField: 1 },
      clearResults: true,
      results: [{ fileId: "p1" }],
      logs: [{ level: "info", message: "Created batch: B" }],
      queue: [],
      view: "processing",
    });
    applyRunEvent(store, {
      fields: {},
      clearResults: false,
      results: [{ fileId: "p2" }],
      logs: [{ level: "warning", message: "Slow processing: a.jpg took 90.0s (avg: 10.0s)", fileName: "a.jpg" }],
      queue: [{ id: "q1", status: "completed", transcription: "Text", sourceFileName: "a.jpg" }],
    });
    const state = store.getState();
    expect(state.isProcessing).toBe(true);
    expect(state.processingStats).toEqual(stats);
    expect("notARunField" in state).toBe(false);
    expect(state.results).toEqual([{ fileId: "p1" }, { fileId: "p2" }]);
    expect(state.logs.map((entry) => [entry.level, entry.message, entry.fileName])).toEqual([
      ["info", "Created batch: B", undefined],
      ["warning", "Slow processing: a.jpg took 90.0s (avg: 10.0s)", "a.jpg"],
    ]);
    expect(state.logs.every((entry) => entry.id && entry.timestamp > 0)).toBe(true);
    expect(state.files[0]).toMatchObject({ id: "q1", status: "completed", transcription: "Text" });
    expect("sourceFileName" in state.files[0]).toBe(false);
    expect(state.view).toBe("processing");
  });

  it("a new run clears the results of the last one", () => {
    const store = storeWithQueue();
    store.getState().applyRunUpdate({ results: [{ fileId: "old" }] });
    applyRunEvent(store, { fields: {}, clearResults: true, results: [], logs: [], queue: [] });
    expect(store.getState().results).toEqual([]);
  });

  it.each([null, "text", [], { fields: 3, logs: [{ level: "loud", message: "x" }, { level: "info" }] }])(
    "ignores what is not a run event: %j",
    (payload) => {
      const store = storeWithQueue();
      const before = store.getState();
      applyRunEvent(store, payload);
      const after = store.getState();
      expect(after.logs).toEqual(before.logs);
      expect(after.results).toBe(before.results);
      expect(after.isProcessing).toBe(false);
    },
  );

  it("listens only to the run event", () => {
    const handlers = new Map<string, (payload: unknown) => void>();
    const store = storeWithQueue();
    installRunEvents((name, handler) => {
      handlers.set(name, handler);
      return () => handlers.delete(name);
    }, store);
    expect([...handlers.keys()]).toEqual([RUN_EVENT]);
    handlers.get(RUN_EVENT)?.({ fields: { isProcessing: true }, results: [], logs: [], queue: [] });
    expect(store.getState().isProcessing).toBe(true);
  });
});
