// The two doors into the add-to-group dialog: the viewer's "Add to Group" for the open file, and
// the browser's button for the selected files.

import { DotsOf, useFileGroups } from "./GroupDots";
import { openAddToGroup } from "./groupActions";
import { addSelectionLabel, addSelectionTitle, inGroupsTitle } from "./groupRules";
import type { GroupTarget } from "./types";

/** "Add to Group" with the open file's dots, highlighted while the file is in a group. */
export function AddFileToGroupButton({ file }: { file: GroupTarget }) {
  const groups = useFileGroups(file.libraryId, file.docHash);
  return (
    <button
      type="button"
      className={`secondary-button is-small group-add-button${groups.length > 0 ? " is-active" : ""}`}
      title={inGroupsTitle(groups.length)}
      onClick={() => openAddToGroup([file])}
    >
      Add to Group
      <DotsOf groups={groups} />
    </button>
  );
}

/** "Add {N} to group" for the browser's selection; nothing while no file is selected. */
export function AddSelectionToGroupButton({ files, folderCount }: { files: GroupTarget[]; folderCount: number }) {
  if (files.length === 0) return null;
  return (
    <button type="button" className="secondary-button is-small" title={addSelectionTitle(folderCount)} onClick={() => openAddToGroup(files)}>
      {addSelectionLabel(files.length, folderCount)}
    </button>
  );
}
