// The Groups tab of the Library: "New Group" with its name field, then one row per group.

import { useEffect, useState } from "react";

import { useAppState } from "../state/store";
import { createGroup, ensureGroupsLoaded } from "./groupActions";
import { GroupRow } from "./GroupRow";
import "./groups.css";

function NewGroupField({ onClose }: { onClose: () => void }) {
  const [name, setName] = useState("");
  const create = () => {
    onClose();
    if (name.trim() !== "") void createGroup(name);
  };
  return (
    <div className="group-new">
      <input
        className="input"
        placeholder="Group name…"
        aria-label="Group name"
        autoFocus
        value={name}
        onChange={(event) => setName(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter") create();
          if (event.key === "Escape") onClose();
        }}
      />
      <button type="button" className="primary-button" disabled={name.trim() === ""} onClick={create}>
        Create
      </button>
      <button type="button" className="secondary-button" onClick={onClose}>
        Cancel
      </button>
    </div>
  );
}

export function GroupsTab() {
  const groups = useAppState((state) => state.libraryGroups);
  const loaded = useAppState((state) => state.libraryGroupsLoaded);
  const error = useAppState((state) => state.libraryGroupsError);
  const [adding, setAdding] = useState(false);
  useEffect(() => ensureGroupsLoaded({ fresh: true }), []);

  return (
    <div className="groups-tab">
      <div className="groups-intro">
        <p className="library-muted">Custom collections of file references. Files don't move, groups just point to them.</p>
        {!adding && (
          <button type="button" className="secondary-button" onClick={() => setAdding(true)}>
            New Group
          </button>
        )}
      </div>
      {adding && <NewGroupField onClose={() => setAdding(false)} />}
      {error && (
        <p className="callout is-error" role="alert">
          {error}
        </p>
      )}
      {!loaded ? (
        !error && <p className="library-muted">Loading…</p>
      ) : groups.length === 0 ? (
        <div className="card library-empty">
          <h3 className="section-title">No groups yet</h3>
          <p className="library-muted">Open a file in the viewer and click the Add to Group button to start collecting references.</p>
        </div>
      ) : (
        <ul className="group-rows" aria-label="Groups">
          {groups.map((group) => (
            <GroupRow key={group.id} group={group} />
          ))}
        </ul>
      )}
    </div>
  );
}
