// The coloured dots of the groups holding a file, beside its name wherever files are listed:
// the first three, then "+{k − 3}"; hovering names the groups.

import { useEffect } from "react";

import { useAppState } from "../state/store";
import { ensureGroupsLoaded } from "./groupActions";
import { dotsOf, memberKey, membershipMap } from "./groupRules";
import type { LibraryGroup } from "./types";

// One map per list of groups, shared by every row that draws dots.
const maps = new WeakMap<readonly LibraryGroup[], Map<string, LibraryGroup[]>>();

function membershipOf(groups: readonly LibraryGroup[]): Map<string, LibraryGroup[]> {
  let map = maps.get(groups);
  if (!map) {
    map = membershipMap(groups);
    maps.set(groups, map);
  }
  return map;
}

/** The groups holding the file, in group order. */
export function useFileGroups(libraryId: string, docHash: string): LibraryGroup[] {
  const groups = useAppState((state) => state.libraryGroups);
  useEffect(() => ensureGroupsLoaded(), []);
  return membershipOf(groups).get(memberKey(libraryId, docHash)) ?? [];
}

export function GroupDot({ color, title }: { color: string; title?: string }) {
  return <span className="group-dot" style={{ background: color }} title={title} aria-hidden={title ? undefined : true} />;
}

export function DotsOf({ groups }: { groups: readonly LibraryGroup[] }) {
  if (groups.length === 0) return null;
  const dots = dotsOf(groups);
  return (
    <span className="group-dots" title={dots.title} aria-label={`Groups: ${dots.title}`} role="img">
      {dots.colors.map((color, index) => (
        <GroupDot key={index} color={color} />
      ))}
      {dots.more && <span className="group-dots-more">{dots.more}</span>}
    </span>
  );
}

export function GroupDots({ libraryId, docHash }: { libraryId: string; docHash: string }) {
  return <DotsOf groups={useFileGroups(libraryId, docHash)} />;
}
