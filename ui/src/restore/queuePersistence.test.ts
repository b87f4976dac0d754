import { describe, expect, it } from "vitest";

import { defaultPlace } from "../state/place";
import { createAppStore } from "../state/store";
import type { QueueFile, SettingsPart } from "../state/types";
import { QueuePersistence } from "./queuePersistence";

// A queue thumbnail is a few kilobytes of base64 JPEG.
const THUMBNAIL = `data:image/jpeg;base64,${"A".repeat(4000)}`;

function documents(count: number): QueueFile[] {
  return Array.from({ length: count }, (_, i) => ({
    id: `doc-${i}`,
    path: `/scans/page-${i}.jpg`,
    name: `page-${i}.jpg`,
    size: 1000,
    type: "image",
    status: "queued",
    thumbnail: THUMBNAIL,
  }));
}

/** A store with its persistence and a host that records every save, answering a little later. */
function persisted() {
  const store = createAppStore({ settings: {} } as SettingsPart, defaultPlace());
  const saves: { order?: string[]; entries: QueueFile[] }[] = [];
  const folders: (string | null)[] = [];
  let failNext = false;
  const persistence = new QueuePersistence(store, {
    saveQueue: async (args) => {
      await Promise.resolve();
      if (failNext) {
        failNext = false;
        throw new Error("database is locked");
      }
      saves.push(args);
    },
    saveSourceFolder: async (path) => {
      folders.push(path);
    },
  });
  persistence.start();
  const bytes = () => saves.reduce((sum, save) => sum + JSON.stringify(save).length, 0);
  return { store, persistence, saves, folders, bytes, failOnce: () => (failNext = true) };
}

describe("queue persistence", () => {
  it("sends a status change of one document among 2,000 as that document alone", async () => {
    const { store, persistence, saves, bytes } = persisted();
    store.getState().addFiles(documents(2000));
    await persistence.settled();
    const whole = bytes();
    expect(saves).toHaveLength(1);
    expect(saves[0].order).toHaveLength(2000);

    // A run reports each page as it finishes.
    for (let i = 0; i < 2000; i++) {
      store.getState().updateFile(`doc-${i}`, { status: "completed" });
      await persistence.settled();
    }
    const perUpdate = (bytes() - whole) / 2000;
    console.info(`[queue persistence] 2,000 updates: ${saves.length - 1} writes, ${perUpdate.toFixed(0)} bytes each, whole queue ${whole} bytes`);
    expect(saves.slice(1).every((save) => save.order === undefined && save.entries.length === 1)).toBe(true);
    expect(perUpdate).toBeLessThan(whole / 500);
  });

  it("gathers changes made while a save is in flight into the next one", async () => {
    const { store, persistence, saves } = persisted();
    store.getState().addFiles(documents(3));
    store.getState().updateFile("doc-1", { status: "processing" });
    store.getState().removeFile("doc-0");
    store.getState().updateFile("doc-2", { pageCount: 4 });
    await persistence.settled();
    expect(saves).toHaveLength(2);
    expect(saves[1].order).toEqual(["doc-1", "doc-2"]);
    expect(saves[1].entries.map((file) => file.id)).toEqual(["doc-1", "doc-2"]);
  });

  it("takes a restored queue as saved, and clears both halves when the queue is cleared", async () => {
    const { store, persistence, saves, folders } = persisted();
    const restored = documents(2);
    persistence.adopt(restored, "/scans");
    store.getState().setFiles(restored);
    store.getState().setPendingSourceDirectory("/scans");
    await persistence.settled();
    expect(saves).toHaveLength(0);
    expect(folders).toHaveLength(0);

    store.getState().clearFiles();
    await persistence.settled();
    expect(saves).toEqual([{ order: [], entries: [] }]);
    expect(folders).toEqual([null]);
  });

  it("sends the whole queue again after a failed save", async () => {
    const { store, persistence, saves, failOnce } = persisted();
    store.getState().addFiles(documents(3));
    await persistence.settled();
    failOnce();
    store.getState().updateFile("doc-0", { status: "completed" });
    await persistence.settled();
    store.getState().updateFile("doc-1", { status: "completed" });
    await persistence.settled();
    expect(saves).toHaveLength(2);
    expect(saves[1].order).toHaveLength(3);
    expect(saves[1].entries).toHaveLength(3);
  });
});
