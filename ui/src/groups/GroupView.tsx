// One group's files (view "library-group"): each opens in the viewer at page 1, unless its
// library is no longer registered or the file is no longer where it was added from.

import { useEffect, useState } from "react";

import { invoke } from "../bootstrap/bridge";
import { appStore, useAppState } from "../state/store";
import { GroupDot } from "./GroupDots";
import { ensureGroupsLoaded, openMember, removeMember, showGroupsTab } from "./groupActions";
import { fileCount, folderOf } from "./groupRules";
import type { GroupMembersReply, ResolvedMember } from "./types";
import "./groups.css";

const LIBRARY_GONE = "Library no longer registered";

function unavailableText(member: ResolvedMember): string | null {
  if (member.state === "libraryMissing") return LIBRARY_GONE;
  if (member.state === "fileMissing") return `File not found: ${member.relativePath}`;
  return null;
}

function MemberRow({ member, groupId }: { member: ResolvedMember; groupId: string }) {
  const unavailable = unavailableText(member);
  const folder = folderOf(member.relativePath);
  return (
    <li className={`card group-member${unavailable ? " is-unavailable" : ""}`}>
      <button
        type="button"
        className="group-member-open"
        title={unavailable ?? "Open file"}
        disabled={unavailable !== null}
        onClick={() => openMember(member)}
      >
        <span className="group-member-name">{member.fileName}</span>
        <span className="group-member-place">
          {unavailable ?? (folder ? `${member.libraryName} · ${folder}` : member.libraryName)}
        </span>
      </button>
      <button
        type="button"
        className="icon-button library-remove-button"
        title="Remove from group"
        aria-label="Remove from group"
        onClick={() => void removeMember(groupId, member.libraryId, member.docHash)}
      >
        ×
      </button>
    </li>
  );
}

/** The group's members as the host resolves them, read again whenever the groups change. */
function useGroupMembers(id: string | null): { reply: GroupMembersReply | null | undefined; error: string | null } {
  const groups = useAppState((state) => state.libraryGroups);
  const [reply, setReply] = useState<GroupMembersReply | null | undefined>(undefined);
  const [error, setError] = useState<string | null>(null);
  useEffect(() => ensureGroupsLoaded(), []);
  useEffect(() => {
    if (!id) return;
    let current = true;
    const read = async () => {
      try {
        const answer = await invoke("groups_members", { id });
        if (!current) return;
        setReply(answer);
        setError(null);
      } catch (failure) {
        if (current) setError(`Failed to load groups: ${failure instanceof Error ? failure.message : String(failure)}`);
      }
    };
    void read();
    return () => {
      current = false;
    };
  }, [id, groups]);
  return { reply: id ? reply : null, error };
}

export function GroupView() {
  const id = useAppState((state) => state.currentGroupId);
  const { reply, error } = useGroupMembers(id);
  if (error) return <section className="group-view"><p className="callout is-error" role="alert">{error}</p></section>;
  if (reply === undefined) return <section className="group-view"><p className="library-muted">Loading…</p></section>;
  if (reply === null) {
    return (
      <section className="group-view group-missing">
        <p>Group not found.</p>
        <button type="button" className="secondary-button" onClick={() => appStore().getState().setView("library")}>
          Back to Library
        </button>
      </section>
    );
  }
  const { group, members } = reply;
  return (
    <section className="group-view" data-view="library-group">
      <header className="group-view-head">
        <button type="button" className="icon-button" title="Back" aria-label="Back" onClick={showGroupsTab}>
          ←
        </button>
        <GroupDot color={group.displayColor} />
        <h2 className="library-title">{group.name}</h2>
        <span className="library-muted">{fileCount(members.length)}</span>
      </header>
      {members.length === 0 ? (
        <div className="card library-empty">
          <h3 className="section-title">No files in this group yet</h3>
          <p className="library-muted">Open a file in the viewer and click the Add to Group button to add it here.</p>
        </div>
      ) : (
        <ul className="group-members" aria-label="Files">
          {members.map((member) => (
            <MemberRow key={`${member.libraryId}::${member.docHash}`} member={member} groupId={group.id} />
          ))}
        </ul>
      )}
    </section>
  );
}
