import { describe, expect, it } from "vitest";

import type { CommandName } from "../bootstrap/commands";
import { defaultPlace } from "../state/place";
import { createAppStore } from "../state/store";
import type { QueueFile, SettingsPart } from "../state/types";
import { dragCrop, gripAt } from "./cropDrag";
import { dropAction, landsIn } from "./dropRules";
import { addDrop, addFolder, addPickedFiles, selectFolder, type IntakeHost } from "./intake";

const file = (path: string, type: "image" | "pdf" = "image"): QueueFile => ({
  id: path,
  path,
  name: path.split("/").pop()!,
  size: 10,
  type,
  status: "queued",
});

// A host that answers each command from a table (a function may throw) and records the calls.
function fakeHost(replies: Partial<Record<CommandName, (args: never) => unknown>>) {
  const store = createAppStore({ settings: {} } as SettingsPart, defaultPlace());
  const calls: string[] = [];
  const host: IntakeHost = {
    state: () => store.getState(),
    invoke: async (command, args) => {
      calls.push(command);
      const reply = replies[command];
      if (!reply) throw new Error(`unexpected ${command}`);
      return reply(args as never) as never;
    },
  };
  const logs = () => store.getState().logs.map((log) => `${log.level}: ${log.message}`);
  return { host, store, calls, logs };
}

const scanReply = (files: QueueFile[]) => () => ({ files, skipped: [], sourceFolder: "/p", name: "Parish", warnings: [] });

describe("drops", () => {
  it.each([
    ["the first folder wins over files and later folders", [{ path: "/a.png", folder: false }, { path: "/f", folder: true }, { path: "/g", folder: true }], { kind: "folder", path: "/f" }],
    ["files alone are added as files", [{ path: "/a.png", folder: false }, { path: "/b.pdf", folder: false }], { kind: "files", paths: ["/a.png", "/b.pdf"] }],
    ["nothing dropped does nothing", [], { kind: "none" }],
  ])("%s", (_name, items, expected) => {
    expect(dropAction(items)).toEqual(expected);
  });

  it.each([
    ["inside", { items: [], x: 50, y: 50 }, true],
    ["outside", { items: [], x: 150, y: 50 }, false],
    ["without a position", { items: [] }, true],
  ])("a drop %s the zone lands: %s", (_name, payload, expected) => {
    expect(landsIn(payload, { left: 0, top: 0, right: 100, bottom: 100 })).toBe(expected);
  });

  it("a dropped folder with loose files adds only the folder's documents", async () => {
    const { host, store, calls } = fakeHost({ images_scan_folder: scanReply([file("/f/p1.png")]) });
    await addDrop(host, { items: [{ path: "/x/loose.png", folder: false }, { path: "/f", folder: true }] }, () => {});
    expect(calls).toEqual(["images_scan_folder"]);
    expect(store.getState().files.map((f) => f.path)).toEqual(["/f/p1.png"]);
  });
});

describe("picked files", () => {
  it("logs each skipped file, adds the rest in one go and takes their folder as the source", async () => {
    const { host, store, logs } = fakeHost({
      images_intake: () => ({ files: [file("/scans/SCAN.JPG"), file("/scans/a.pdf", "pdf")], skipped: ["notes.txt", "README"], sourceFolder: "/scans" }),
    });
    await addPickedFiles(host, ["/scans/SCAN.JPG", "/scans/notes.txt", "/scans/README", "/scans/a.pdf"]);
    expect(logs()).toEqual([
      "warning: Skipped unsupported file: notes.txt",
      "warning: Skipped unsupported file: README",
      "info: Added 2 file(s) to queue",
    ]);
    expect(store.getState().logs[0].fileName).toBe("notes.txt");
    expect(store.getState().files).toHaveLength(2);
    expect(store.getState().pendingSourceDirectory).toBe("/scans");
  });

  it.each([
    ["files from two folders set no source folder", null, ["/a/1.png", "/b/2.png"], null, null],
    ["a pending source folder stays", "/kept", ["/a/1.png"], "/a", "/kept"],
  ])("%s", async (_name, pending, paths, sourceFolder, expected) => {
    const { host, store } = fakeHost({ images_intake: () => ({ files: paths.map((p) => file(p)), skipped: [], sourceFolder }) });
    store.getState().setPendingSourceDirectory(pending);
    await addPickedFiles(host, paths);
    expect(store.getState().pendingSourceDirectory).toBe(expected);
  });

  it("nothing accepted adds nothing and says only what was skipped", async () => {
    const { host, store, logs } = fakeHost({ images_intake: () => ({ files: [], skipped: ["notes.txt"], sourceFolder: null }) });
    await addPickedFiles(host, ["/x/notes.txt"]);
    expect(logs()).toEqual(["warning: Skipped unsupported file: notes.txt"]);
    expect(store.getState().pendingSourceDirectory).toBeNull();
  });
});

describe("folders", () => {
  it("a folder's documents are added with the folder as source, and the scanning state ends", async () => {
    const { host, store, logs } = fakeHost({ images_scan_folder: scanReply([file("/p/p1.png"), file("/p/p2.png")]) });
    const scanning: boolean[] = [];
    await addFolder(host, "/p", (on) => scanning.push(on));
    expect(logs()).toEqual(["info: Scanning folder: p...", "success: Found 2 files in Parish", "success: Added 2 file(s) from folder"]);
    expect(store.getState().pendingSourceDirectory).toBe("/p");
    expect(store.getState().needsSourcePrompt).toBe(false);
    expect(scanning).toEqual([true, false]);
  });

  it.each([
    ["a folder without documents", scanReply([]), "warning: No supported files found in folder (JPG, PNG, PDF)"],
    ["a folder that cannot be read", () => { throw new Error("Permission denied"); }, "error: Failed to scan folder: Permission denied"],
  ])("%s adds nothing", async (_name, reply, message) => {
    const { host, store, logs } = fakeHost({ images_scan_folder: reply });
    const scanning: boolean[] = [];
    await addFolder(host, "/p", (on) => scanning.push(on));
    expect(logs()[logs().length - 1]).toBe(message);
    expect(store.getState().files).toEqual([]);
    expect(store.getState().pendingSourceDirectory).toBeNull();
    expect(scanning).toEqual([true, false]);
  });

  it.each([
    ["a cancelled picker does nothing", () => null, []],
    ["a failing picker is logged", () => { throw new Error("no display"); }, ["error: Failed to select folder: no display"]],
  ])("%s", async (_name, reply, expected) => {
    const { host, logs, calls } = fakeHost({ pick_folder: reply });
    await selectFolder(host, () => {});
    expect(logs()).toEqual(expected);
    expect(calls).toEqual(["pick_folder"]);
  });
});

describe("crop dragging", () => {
  const rect = { x: 10, y: 10, width: 50, height: 40 };
  it.each([
    ["a corner resizes two sides", 10, 10, [5, -5], { x: 15, y: 5, width: 45, height: 45 }],
    ["an edge resizes one side", 60, 30, [10, 10], { x: 10, y: 10, width: 60, height: 40 }],
    ["the inside moves, kept within the picture", 30, 30, [80, -50], { x: 50, y: 0, width: 50, height: 40 }],
  ])("%s", (_name, x, y, [dx, dy], expected) => {
    const grip = gripAt(rect, x, y);
    expect(grip).not.toBeNull();
    expect(dragCrop(rect, grip!, dx, dy)).toEqual(expected);
  });

  it("a press outside the rectangle takes no grip", () => {
    expect(gripAt(rect, 90, 90)).toBeNull();
  });
});
