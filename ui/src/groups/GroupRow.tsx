// One group on the Groups tab: its colour dot (which opens the colour picker), its name (which
// opens the group), its file count, and the rename and delete buttons.

import { useCallback, useState } from "react";

import { RenameField } from "../library/RenameField";
import { ColorPicker } from "./ColorPicker";
import { GroupDot } from "./GroupDots";
import { deleteGroup, openGroup, renameGroup, setGroupColor } from "./groupActions";
import { fileCount } from "./groupRules";
import type { LibraryGroup } from "./types";

const UNAVAILABLE_TITLE =
  "Some files point to a library that is no longer registered. Re-register the library to restore them, or remove them from the group.";

function PencilIcon() {
  return (
    <svg viewBox="0 0 16 16" width="14" height="14" aria-hidden="true">
      <path d="M11.3 2.2l2.5 2.5-8.2 8.2-3.1.6.6-3.1z" fill="none" stroke="currentColor" strokeWidth="1.3" strokeLinejoin="round" />
    </svg>
  );
}

function TrashIcon() {
  return (
    <svg viewBox="0 0 16 16" width="14" height="14" aria-hidden="true">
      <path d="M3 4.5h10M6.5 4.5V3h3v1.5M4.5 4.5l.6 8.5h5.8l.6-8.5" fill="none" stroke="currentColor" strokeWidth="1.3" strokeLinejoin="round" />
    </svg>
  );
}

export function GroupRow({ group }: { group: LibraryGroup }) {
  const [renaming, setRenaming] = useState(false);
  const [picking, setPicking] = useState(false);
  const closePicker = useCallback(() => setPicking(false), []);
  const pick = useCallback(
    (color: string) => {
      setPicking(false);
      void setGroupColor(group.id, color);
    },
    [group.id],
  );

  return (
    <li className="card group-row" data-group-id={group.id}>
      <span className="group-color-anchor">
        <button type="button" className="group-color-button" title="Change color" aria-label="Change color" onClick={() => setPicking(!picking)}>
          <GroupDot color={group.displayColor} />
        </button>
        {picking && <ColorPicker current={group.displayColor} onPick={pick} onClose={closePicker} />}
      </span>
      <div className="library-row-text">
        {renaming ? (
          <RenameField
            name={group.name}
            label="Group name"
            onClose={() => setRenaming(false)}
            onRename={(name) => void renameGroup(group.id, name)}
          />
        ) : (
          <button type="button" className="name-button library-name" title="Open group" onClick={() => openGroup(group.id)}>
            {group.name}
          </button>
        )}
        <span className="library-count">
          {fileCount(group.members.length)}
          {group.unavailableCount > 0 && <span title={UNAVAILABLE_TITLE}>{` · ${group.unavailableCount} unavailable`}</span>}
        </span>
      </div>
      <div className="library-actions">
        <button type="button" className="icon-button" title="Rename" aria-label="Rename" onClick={() => setRenaming(true)}>
          <PencilIcon />
        </button>
        <button type="button" className="icon-button library-remove-button" title="Delete group" aria-label="Delete group" onClick={() => void deleteGroup(group)}>
          <TrashIcon />
        </button>
      </div>
    </li>
  );
}
