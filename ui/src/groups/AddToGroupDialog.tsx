// The "Add to group" dialog, over any screen while the store holds its files: a new group made
// with them, or a click on a group adding them to it or taking them out; Shift-click applies the
// same change to a range of groups.

import { useEffect, useMemo, useRef, useState } from "react";

import { countOf } from "../shell/counts";
import { useAppState } from "../state/store";
import { GroupDot } from "./GroupDots";
import { closeAddToGroup, createGroup, ensureGroupsLoaded, toggleTargets } from "./groupActions";
import { clickRange, distinctTargets, fileCount, heldCount } from "./groupRules";
import type { GroupTarget, LibraryGroup } from "./types";
import "./groups.css";

function Heading({ targets }: { targets: GroupTarget[] }) {
  const [one] = targets;
  const title = targets.length === 1 && one ? one.relativePath : targets.map((target) => target.fileName).join(", ");
  return (
    <div className="group-dialog-head">
      <div className="group-dialog-title">
        <h3 className="section-title">Add to group</h3>
        <span className="library-muted group-dialog-files" title={title}>
          {targets.length === 1 && one ? one.fileName : `${fileCount(targets.length)} selected`}
        </span>
      </div>
      <button type="button" className="icon-button" title="Close" aria-label="Close" onClick={closeAddToGroup}>
        ×
      </button>
    </div>
  );
}

function GroupChoice(props: { group: LibraryGroup; targets: GroupTarget[]; busy: boolean; onClick: (shift: boolean) => void }) {
  const { group, targets } = props;
  const held = heldCount(group, targets);
  const all = held === targets.length;
  const partly = held > 0 && !all;
  const box = useRef<HTMLInputElement>(null);
  useEffect(() => {
    if (box.current) box.current.indeterminate = partly;
  }, [partly]);
  return (
    <li>
      <button
        type="button"
        className="group-choice"
        title="Shift-click to apply the same change to a range of groups"
        disabled={props.busy}
        data-group-id={group.id}
        onClick={(event) => props.onClick(event.shiftKey)}
      >
        <input ref={box} type="checkbox" checked={all} readOnly tabIndex={-1} aria-label={group.name} />
        <GroupDot color={group.displayColor} />
        <span className="group-choice-name">{group.name}</span>
        <span className="library-muted group-choice-count">
          {fileCount(group.members.length)}
          {partly && ` · ${held} of ${countOf(targets.length, "selected file")}`}
        </span>
      </button>
    </li>
  );
}

function NewGroupLine({ targets, busy, setBusy }: { targets: GroupTarget[]; busy: boolean; setBusy: (busy: boolean) => void }) {
  const [name, setName] = useState("");
  const create = async () => {
    if (name.trim() === "" || busy) return;
    setBusy(true);
    if (await createGroup(name, targets)) setName("");
    setBusy(false);
  };
  return (
    <div className="group-new">
      <input
        className="input"
        placeholder="New group name…"
        aria-label="New group name"
        value={name}
        onChange={(event) => setName(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter") void create();
        }}
      />
      <button
        type="button"
        className="primary-button"
        title={targets.length === 1 ? "Create group and add this file" : `Create group and add ${targets.length} files`}
        disabled={name.trim() === "" || busy}
        onClick={() => void create()}
      >
        Create
      </button>
    </div>
  );
}

export function AddToGroupDialog() {
  const given = useAppState((state) => state.libraryAddToGroupTarget);
  const groups = useAppState((state) => state.libraryGroups);
  const targets = useMemo(() => distinctTargets(given ?? []), [given]);
  const [busy, setBusy] = useState(false);
  const remembered = useRef<string | null>(null);
  useEffect(() => {
    remembered.current = null;
    if (given) ensureGroupsLoaded({ fresh: true });
  }, [given]);
  useEffect(() => {
    if (!given) return;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") closeAddToGroup();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [given]);
  if (!given) return null;

  const click = async (group: LibraryGroup, shift: boolean) => {
    const range = clickRange(groups, remembered.current, group.id, shift);
    remembered.current = group.id;
    setBusy(true);
    await toggleTargets(group.id, range, targets);
    setBusy(false);
  };
  return (
    <div className="group-dialog-backdrop" onPointerDown={(event) => event.target === event.currentTarget && closeAddToGroup()}>
      <div className="card group-dialog" role="dialog" aria-label="Add to group">
        <Heading targets={targets} />
        <NewGroupLine targets={targets} busy={busy} setBusy={setBusy} />
        {groups.length === 0 ? (
          <div className="group-dialog-empty">
            <p className="section-title">No groups yet</p>
            <p className="library-muted">Create one above to start collecting references to this file.</p>
          </div>
        ) : (
          <ul className="group-choices" aria-label="Groups">
            {groups.map((group) => (
              <GroupChoice key={group.id} group={group} targets={targets} busy={busy} onClick={(shift) => void click(group, shift)} />
            ))}
          </ul>
        )}
      </div>
    </div>
  );
}
