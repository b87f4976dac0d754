// The rules of groups that screens share, without React: the membership map behind the group
// dots, the dots themselves, the dialog's check boxes and its Shift-click range.

import type { BrowseFileRow } from "../library/viewer/types";
import { countOf } from "../shell/counts";
import type { GroupTarget, LibraryGroup } from "./types";

export const PALETTE = ["#E5484D", "#F76B15", "#FFC53D", "#46A758", "#12A594", "#0090FF", "#3E63DD", "#8E4EC6", "#D6409F", "#8D8D86"] as const;
const SHOWN_DOTS = 3;

export const memberKey = (libraryId: string, docHash: string) => `${libraryId}::${docHash}`;

/** `{libraryId}::{docHash}` → the groups holding that file, in group order. */
export function membershipMap(groups: readonly LibraryGroup[]): Map<string, LibraryGroup[]> {
  const map = new Map<string, LibraryGroup[]>();
  for (const group of groups) {
    for (const member of group.members) {
      const key = memberKey(member.libraryId, member.docHash);
      const held = map.get(key);
      if (!held) map.set(key, [group]);
      else if (held[held.length - 1] !== group) held.push(group);
    }
  }
  return map;
}

export interface Dots {
  colors: string[];
  /** "+{k − 3}" when the file is in more than three groups, else "". */
  more: string;
  title: string;
}

export function dotsOf(groups: readonly LibraryGroup[]): Dots {
  return {
    colors: groups.slice(0, SHOWN_DOTS).map((group) => group.displayColor),
    more: groups.length > SHOWN_DOTS ? `+${groups.length - SHOWN_DOTS}` : "",
    title: groups.map((group) => group.name).join(", "),
  };
}

export const fileCount = (n: number) => countOf(n, "file");

/** The folder part of a relative path, "" at the library root. */
export function folderOf(relativePath: string): string {
  const slash = relativePath.lastIndexOf("/");
  return slash < 0 ? "" : relativePath.slice(0, slash);
}

/** Each file once, the first of its kind kept. */
export function distinctTargets(targets: readonly GroupTarget[]): GroupTarget[] {
  const seen = new Set<string>();
  return targets.filter((target) => {
    const key = memberKey(target.libraryId, target.docHash);
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  });
}

/** How many of the targets the group holds. */
export function heldCount(group: LibraryGroup, targets: readonly GroupTarget[]): number {
  const held = new Set(group.members.map((member) => memberKey(member.libraryId, member.docHash)));
  return targets.filter((target) => held.has(memberKey(target.libraryId, target.docHash))).length;
}

/**
 * The groups a click changes: with Shift and a remembered group, every group from the remembered
 * one to the clicked one in list order, inclusive; otherwise the clicked one alone.
 */
export function clickRange(groups: readonly LibraryGroup[], remembered: string | null, clicked: string, shift: boolean): string[] {
  const to = groups.findIndex((group) => group.id === clicked);
  const from = shift && remembered !== null ? groups.findIndex((group) => group.id === remembered) : -1;
  if (to < 0) return [];
  if (from < 0) return [clicked];
  const [low, high] = from < to ? [from, to] : [to, from];
  return groups.slice(low, high + 1).map((group) => group.id);
}

/** The viewer's "Add to Group" title. */
export function inGroupsTitle(count: number): string {
  if (count === 0) return "Add this file to a group";
  return `In ${countOf(count, "group")}. Click to manage.`;
}

/** The browser's button for its selection: the files alone count; folders are never added. */
export const addSelectionLabel = (files: number, folders: number) => (folders > 0 ? `Add ${fileCount(files)} to group` : `Add ${files} to group`);

export const addSelectionTitle = (folders: number) =>
  folders > 0 ? "Add the selected files to a group. Folders are not added." : "Add the selected files to a group";

/** The files of the browser's selection (keys "f:{relativePath}") as the dialog's targets, in list order. */
export function selectedFiles(listing: { files: readonly BrowseFileRow[] }, libraryId: string, keys: ReadonlySet<string>): GroupTarget[] {
  return listing.files
    .filter((file) => keys.has(`f:${file.relativePath}`))
    .map((file) => ({ libraryId, docHash: file.docHash, relativePath: file.relativePath, fileName: file.name }));
}

/** The folders of the browser's selection (keys "d:{subpath}"). */
export const selectedFolderCount = (keys: ReadonlySet<string>) => [...keys].filter((key) => key.startsWith("d:")).length;
