import { beforeAll, beforeEach, describe, expect, it } from "vitest";

import { connectBridge, type HostChannel } from "../bootstrap/bridge";
import { defaultPlace } from "../state/place";
import { appStore, createAppStore, installAppStore } from "../state/store";
import type { Settings, SettingsPart } from "../state/types";
import { reloadGroups, renameGroup } from "./groupActions";
import type { LibraryGroup } from "./types";

// A host whose replies the test sends when it chooses, in any order.
const pending = new Map<string, (ok: boolean, payload: string) => void>();

beforeAll(async () => {
  let reply: (id: number, ok: boolean, payload: string) => void = () => {};
  const channel: HostChannel = {
    invoke(id, command) {
      pending.set(command, (ok, payload) => reply(id, ok, payload));
    },
    replied: { connect: (handler) => void (reply = handler) },
    hostEvent: { connect: () => {} },
  };
  (globalThis as { window?: unknown }).window = { __qmHostBridge: Promise.resolve(channel) };
  await connectBridge();
});

const group = (name: string): LibraryGroup => ({ id: "g1", name, createdAt: "", members: [], displayColor: "#E5484D", unavailableCount: 0 });
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
const answer = async (command: string, ok: boolean, payload: unknown) => {
  await settle();
  pending.get(command)?.(ok, ok ? JSON.stringify(payload) : String(payload));
  await settle();
};

beforeEach(() => {
  pending.clear();
  const part = { settings: {} as Settings, workingDirectoryName: "work", lastLibrarySearchScope: null, librarySearchSort: { key: "fileName", dir: "asc" } } as SettingsPart;
  installAppStore(createAppStore(part, defaultPlace()));
  appStore().setState({ libraryGroups: [group("Obituaries")], libraryGroupsLoaded: true });
});

describe("groups in the window's store", () => {
  it("a list read before a rename, answered after it, does not bring the old name back", async () => {
    const reading = reloadGroups();
    const renaming = renameGroup("g1", "Obituaries 1890");
    await answer("groups_rename", true, group("Obituaries 1890"));
    await answer("groups_list", true, [group("Obituaries")]);
    await Promise.all([reading, renaming]);
    expect(appStore().getState().libraryGroups.map((g) => g.name)).toEqual(["Obituaries 1890"]);
  });

  it("a groups file that cannot be read is shown and logged, and the groups shown stay", async () => {
    const reading = reloadGroups();
    await answer("groups_list", false, "DataError: The groups file /w/library/groups.json could not be read (not valid JSON); it was left as it is.");
    await reading;
    const state = appStore().getState();
    expect(state.libraryGroupsError).toBe("Failed to load groups: The groups file /w/library/groups.json could not be read (not valid JSON); it was left as it is.");
    expect(state.logs.map((entry) => entry.level)).toEqual(["error"]);
    expect(state.libraryGroups.map((g) => g.name)).toEqual(["Obituaries"]);
  });
});
