import { describe, expect, it } from "vitest";

import type { CommandName, QueueAtStart, RestoredQueue } from "../bootstrap/commands";
import { defaultPlace } from "../state/place";
import { createAppStore } from "../state/store";
import type { PlacePart, QueueFile, RestoreOffer, SettingsPart } from "../state/types";
import { discardOffer, restoreCardText, restoreCardTitle, restoreOffer, type RestoreHost } from "./queueRestore";
import { startUp } from "./startUp";

const FOLDER = { path: "/work", name: "work" };
const file = (id: string, edits?: boolean): QueueFile =>
  ({ id, path: `/scans/${id}.jpg`, name: `${id}.jpg`, size: 1, type: "image", status: "queued", ...(edits ? { edits: {} } : {}) }) as QueueFile;
const restored = (files: QueueFile[], withEdits = 0, missing: string[] = []): RestoredQueue => ({
  files, withEdits, missing, takenElsewhere: false, sourceFolder: "/scans",
});
const atStart = (partial: Partial<QueueAtStart>): QueueAtStart => ({
  restored: null, offer: null, droppedWithoutFolder: false, failure: null, ...partial,
});

/** A window's store and a host whose commands answer from `replies` (a function throws). */
function windowWith(replies: Partial<Record<CommandName, unknown>>, place: Partial<PlacePart> = {}) {
  const store = createAppStore({ settings: {} } as SettingsPart, { ...defaultPlace(), ...place });
  const adopted: QueueFile[][] = [];
  const host: RestoreHost = {
    invoke: (async (command: CommandName) => {
      const reply = replies[command];
      if (typeof reply === "function") return reply();
      return reply === undefined ? null : reply;
    }) as RestoreHost["invoke"],
    state: () => store.getState(),
    adopt: (files) => adopted.push(files),
    setFileIndex: (index) => store.setState({ currentFileIndex: index }),
  };
  const logs = () => store.getState().logs.map((entry) => `${entry.level}: ${entry.message}`);
  return { store, host, adopted, logs };
}

describe("window start-up", () => {
  it.each([
    ["own queue back, some edited", atStart({ restored: restored([file("a", true), file("b")], 1) }), ["success: Restored 2 files (1 with edits)"]],
    ["own queue back", atStart({ restored: restored([file("a")], 0, ["gone.jpg"]) }), ["success: Restored 1 files from previous session", "warning: 1 file(s) could not be restored (moved or deleted)"]],
    ["own queue without a folder", atStart({ droppedWithoutFolder: true }), ["warning: Previous queue could not be restored (no source folder access)"]],
  ])("%s", async (_name, queue, expected) => {
    const { store, host, adopted, logs } = windowWith({ working_folder_restore: FOLDER, queue_restore_at_start: queue });
    await expect(startUp(host)).resolves.toEqual(FOLDER);
    expect(logs()).toEqual(expected);
    expect(store.getState().files).toEqual(queue.restored?.files ?? []);
    expect(adopted).toEqual(queue.restored ? [queue.restored.files] : []);
  });

  it("offers an unfinished batch as paused and a closed window's queue on the card", async () => {
    const offer: RestoreOffer = { count: 5, sid: "s1", reason: "orphan", sourceName: "Letters" };
    // Four documents, one a PDF of 10 pages: the task counts the pages, as the resumed run will.
    const progress = { total: 13, completed: 6, failed: 2 };
    const batch = { id: "b1", name: "Parish", fileCount: 4, completedCount: 1, failedCount: 1, totalCost: 0.5, progress };
    const { store, host } = windowWith({
      working_folder_restore: FOLDER,
      batch_to_resume: batch,
      queue_restore_at_start: atStart({ offer }),
    });
    await startUp(host);
    expect(store.getState().activeTask).toEqual({
      batchId: "b1", batchName: "Parish", status: "paused", progress: { total: 13, completed: 6, failed: 2, totalCost: 0.5 },
    });
    expect(store.getState().pendingQueueRestore).toEqual(offer);
  });

  it.each([
    ["editor at page 12 of 10 pages opens page 9", { view: "editor", currentBatchId: "b1", currentFileIndex: 12 }, { pages: Array(10).fill({}) }, "editor", 9, []],
    ["editor of a batch that is gone", { view: "editor", currentBatchId: "b1", currentFileIndex: 3 }, () => { throw new Error("gone"); }, "batches", 3, ["info: The transcription you were editing is no longer available"]],
    ["run screens become the New screen", { view: "results" }, null, "queue", 0, []],
  ] as const)("%s", async (_name, place, editorBatch, view, index, expected) => {
    const { store, host, logs } = windowWith(
      { working_folder_restore: FOLDER, queue_restore_at_start: atStart({}), editor_batch: editorBatch },
      place as Partial<PlacePart>,
    );
    await startUp(host);
    expect(store.getState().view).toBe(view);
    expect(store.getState().currentFileIndex).toBe(index);
    expect(logs()).toEqual(expected);
  });

  it("falls back to the library overview when the remembered library is gone", async () => {
    const { store, host } = windowWith(
      { working_folder_restore: FOLDER, queue_restore_at_start: atStart({}), library_list: [{ id: "other" }] },
      { view: "library-doc", currentLibraryId: "gone", libraryViewerTarget: { path: "x.pdf" } },
    );
    await startUp(host);
    expect(store.getState().view).toBe("library");
    expect(store.getState().currentLibraryId).toBeNull();
  });

  it("without a working folder shows the New screen and stops", async () => {
    const { store, host } = windowWith({ working_folder_restore: null, batch_to_resume: () => { throw new Error("not asked"); } }, { view: "settings" });
    await expect(startUp(host)).resolves.toBeNull();
    expect(store.getState().view).toBe("queue");
    expect(store.getState().hasWorkingDirectory).toBe(false);
  });
});

describe("restore card", () => {
  it.each([
    [{ count: 1, reason: "orphan", sourceName: "Letters" }, "1 file from a previous session", "From folder Letters. Restore them here or discard them."],
    [{ count: 5, reason: "orphan", sourceName: null }, "5 files from a previous session", "Restore them here or discard them."],
    [{ count: 3, reason: "permission", sourceName: "Letters" }, "3 files from your last session", "Your queue is still saved. Quillmark needs one click to reopen the source folder."],
  ] as const)("%j", (offer, title, text) => {
    const full = { sid: "s", ...offer } as RestoreOffer;
    expect(restoreCardTitle(full)).toBe(title);
    expect(restoreCardText(full)).toBe(text);
  });

  const offer: RestoreOffer = { count: 2, sid: "s1", reason: "orphan", sourceName: null };
  it.each([
    ["another window took it", { ...restored([]), takenElsewhere: true }, "info: Those files were already restored in another tab", 0],
    ["its folder cannot be read", null, "warning: Folder access was not granted, files were left alone", 0],
    ["restored", restored([file("a"), file("b")]), "success: Restored 2 files from previous session", 2],
  ] as const)("restore when %s", async (_name, reply, log, count) => {
    const { store, host, logs } = windowWith({ queue_restore_offered: reply });
    store.getState().setPendingQueueRestore(offer);
    await restoreOffer(host, offer);
    expect(logs()).toEqual([log]);
    expect(store.getState().files).toHaveLength(count);
  });

  it("discarding deletes the offered queue and says whose it was", async () => {
    const { store, host, logs } = windowWith({ queue_discard: null });
    store.getState().setPendingQueueRestore(offer);
    await discardOffer(host, offer);
    await discardOffer(host, { ...offer, reason: "permission" });
    expect(store.getState().pendingQueueRestore).toBeNull();
    expect(logs()).toEqual(["info: Discarded the files from a previous session", "info: Discarded the files from your last session"]);
  });
});
