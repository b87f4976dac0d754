// What the group screens do. Every change goes through the host, which writes the groups file
// under its lock and tells every window ("qm:groups-changed"); each action logs its outcome in
// the texts of the Groups tab and the dialog.

import { bridge, invoke } from "../bootstrap/bridge";
import { openViewer } from "../library/viewer/navigation";
import { appStore } from "../state/store";
import type { LogLevel } from "../state/types";
import type { GroupMember, GroupTarget, LibraryGroup } from "./types";

export const GROUPS_CHANGED_EVENT = "qm:groups-changed";

const log = (level: LogLevel, message: string) => appStore().getState().addLog({ level, message });
const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));
const targetsOnly = (targets: readonly GroupTarget[]) =>
  targets.map(({ libraryId, docHash, relativePath, fileName }) => ({ libraryId, docHash, relativePath, fileName }));

let listening = false;
let loadedFor: string | null = null;
// Reads and changes answer in any order: a read is applied only when nothing started after it,
// so a list read before a change never replaces the list that change left.
let generation = 0;

/** Reads the groups into the store; a failure is logged and shown, and keeps what the store had. */
export async function reloadGroups(): Promise<void> {
  const mine = ++generation;
  try {
    const groups = await invoke("groups_list", {});
    if (mine === generation) appStore().setState({ libraryGroups: groups, libraryGroupsLoaded: true, libraryGroupsError: null });
  } catch (error) {
    // Never shown as no groups: the file is left as it is and every change refuses until it reads.
    loadedFor = null;
    const message = `Failed to load groups: ${messageOf(error)}`;
    appStore().setState({ libraryGroupsError: message });
    log("error", message);
  }
}

/**
 * Loads the groups once per session (and again for another working folder), then follows every
 * change a window makes. `fresh` reads them again anyway: quillmark-cli changes them without
 * telling any window.
 */
export function ensureGroupsLoaded({ fresh = false } = {}): void {
  const state = appStore().getState();
  if (!state.hasWorkingDirectory) return;
  if (!listening) {
    listening = true;
    bridge().onHostEvent(GROUPS_CHANGED_EVENT, () => void reloadGroups());
  }
  // Every row that draws dots asks: one read per folder, started by the first.
  if (!fresh && loadedFor === state.workingDirectoryName) return;
  loadedFor = state.workingDirectoryName;
  void reloadGroups();
}

/** Replaces the changed groups in the store at once, before the change event reloads them all. */
function putGroups(changed: readonly LibraryGroup[]): void {
  generation += 1;
  const byId = new Map(changed.map((group) => [group.id, group]));
  const groups = appStore().getState().libraryGroups;
  const known = new Set(groups.map((group) => group.id));
  appStore().setState({
    libraryGroups: [...groups.map((group) => byId.get(group.id) ?? group), ...changed.filter((group) => !known.has(group.id))],
  });
}

export async function createGroup(name: string, targets: readonly GroupTarget[] = []): Promise<LibraryGroup | null> {
  try {
    const created = await invoke("groups_create", { name, members: targetsOnly(targets) });
    putGroups([created]);
    log("success", `Created group "${created.name}"`);
    return created;
  } catch (error) {
    log("error", `Failed to create group: ${messageOf(error)}`);
    return null;
  }
}

export async function renameGroup(id: string, name: string): Promise<void> {
  try {
    const renamed = await invoke("groups_rename", { id, name });
    if (renamed) putGroups([renamed]);
  } catch (error) {
    log("error", `Rename failed: ${messageOf(error)}`);
  }
}

export async function setGroupColor(id: string, color: string): Promise<void> {
  try {
    const changed = await invoke("groups_set_color", { id, color });
    if (changed) putGroups([changed]);
  } catch (error) {
    log("error", `Failed to set group color: ${messageOf(error)}`);
  }
}

/** Asks first ("Delete group "{name}"?"); the files themselves are never touched. */
export async function deleteGroup(group: LibraryGroup): Promise<void> {
  try {
    const { deleted } = await invoke("groups_delete", { id: group.id });
    if (!deleted) return;
    generation += 1;
    appStore().setState((state) => ({ libraryGroups: state.libraryGroups.filter((held) => held.id !== group.id) }));
    log("success", `Deleted group "${group.name}"`);
  } catch (error) {
    log("error", `Delete failed: ${messageOf(error)}`);
  }
}

/** One click in the add-to-group dialog: `clicked` decides whether the range gains or loses the files. */
export async function toggleTargets(clicked: string, range: string[], targets: readonly GroupTarget[]): Promise<void> {
  try {
    const { groups } = await invoke("groups_toggle_members", { id: clicked, groupIds: range, members: targetsOnly(targets) });
    putGroups(groups);
  } catch (error) {
    log("error", `Failed to update group: ${messageOf(error)}`);
  }
}

export async function removeMember(groupId: string, libraryId: string, docHash: string): Promise<boolean> {
  try {
    const changed = await invoke("groups_remove_member", { id: groupId, libraryId, docHash });
    if (changed) putGroups([changed]);
    return true;
  } catch (error) {
    log("error", `Failed to remove file: ${messageOf(error)}`);
    return false;
  }
}

/** The add-to-group dialog with these files ("Add to Group" in the viewer, the browser's selection). */
export function openAddToGroup(targets: GroupTarget[]): void {
  appStore().setState({ libraryAddToGroupTarget: targets });
}

export const closeAddToGroup = () => appStore().setState({ libraryAddToGroupTarget: null });

export function openGroup(id: string): void {
  appStore().setState({ currentGroupId: id });
  appStore().getState().setView("library-group");
}

export function showGroupsTab(): void {
  appStore().setState({ libraryTab: "groups" });
  appStore().getState().setView("library");
}

/** The viewer at the member's page 1; opened from a group, it has no folder to step through. */
export function openMember(member: GroupMember): void {
  const { libraryId, docHash, relativePath, fileName } = member;
  openViewer({ libraryId, docHash, relativePath, fileName, pageNumber: 1 });
}
