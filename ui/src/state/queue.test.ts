import { describe, expect, it } from "vitest";

import { neutralEdits } from "../images/types";
import { defaultPlace } from "./place";
import { createAppStore } from "./store";
import type { QueueFile, SettingsPart } from "./types";

const queued = (id: string, type: "image" | "pdf"): QueueFile => ({ id, path: `/d/${id}`, name: id, size: 1, type, status: "queued" });

function storeWithQueue() {
  const store = createAppStore({ settings: {} } as SettingsPart, defaultPlace());
  store.getState().addFiles([queued("a.png", "image"), queued("b.pdf", "pdf"), queued("c.png", "image")]);
  return store;
}

describe("the queue in the store", () => {
  it("merges partial edits over the neutral record, then over the file's own", () => {
    const store = storeWithQueue();
    store.getState().updateFileEdits("a.png", { brightness: 10 });
    store.getState().updateFileEdits("a.png", { rotation: 90 });
    expect(store.getState().files[0].edits).toEqual({ ...neutralEdits, brightness: 10, rotation: 90 });
    expect(store.getState().files[2].edits).toBeUndefined();
  });

  it("applies one image's edits to every image as separate copies, never to PDFs", () => {
    const store = storeWithQueue();
    const edits = { ...neutralEdits, crop: { x: 1, y: 2, width: 50, height: 50 } };
    store.getState().applyEditsToAllFiles(edits);
    const [a, b, c] = store.getState().files;
    expect(b.edits).toBeUndefined();
    expect(c.edits).toEqual(edits);
    store.getState().updateFileEdits("c.png", { crop: { x: 0, y: 0, width: 10, height: 10 } });
    expect(store.getState().files[0].edits?.crop).toEqual(a.edits?.crop);
    expect(store.getState().files[0].edits?.crop).toEqual({ x: 1, y: 2, width: 50, height: 50 });
  });

  it("removes one file's edits or everyone's, and clearing the queue resets the intake", () => {
    const store = storeWithQueue();
    store.getState().applyEditsToAllFiles({ ...neutralEdits, grayscale: true });
    store.getState().clearFileEdits("a.png");
    expect(store.getState().files.map((f) => f.edits !== undefined)).toEqual([false, false, true]);
    store.getState().clearAllFileEdits();
    expect(store.getState().files.every((f) => !("edits" in f))).toBe(true);

    store.getState().setImagePrepIndex(2);
    store.getState().setPendingSourceDirectory("/d");
    store.getState().setNeedsSourcePrompt(true);
    store.getState().clearFiles();
    const { files, imagePrepIndex, pendingSourceDirectory, needsSourcePrompt } = store.getState();
    expect({ files, imagePrepIndex, pendingSourceDirectory, needsSourcePrompt }).toEqual({
      files: [],
      imagePrepIndex: 0,
      pendingSourceDirectory: null,
      needsSourcePrompt: false,
    });
  });

  it("updates and removes one file by id", () => {
    const store = storeWithQueue();
    store.getState().updateFile("b.pdf", { pageCount: 4, id: "other" } as Partial<QueueFile>);
    store.getState().removeFile("a.png");
    expect(store.getState().files.map((f) => [f.id, f.pageCount])).toEqual([["b.pdf", 4], ["c.png", undefined]]);
  });
});
