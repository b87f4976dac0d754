// The browser's batch clean-up buttons: the folder shown with every PDF below it (once it is
// listed and holds something), or, when rows are selected, the selection; each opens the batch
// clean-up dialog, which is also where a file row's bolt opens it.

import { useEffect } from "react";

import { useBrowserSelection } from "../browser/browserSelection";
import { selectionButtonLabel, selectionScope } from "./batchCleanupRules";
import { openBatchCleanup, useOpenBatchCleanup } from "./batchCleanupOpen";
import { BatchCleanupDialog } from "./BatchCleanupDialog";

interface Props {
  libraryId: string;
  subpath: string;
  /** The folder is listed (not loading) and not empty. */
  folderReady: boolean;
}

export function BrowserCleanupActions({ libraryId, subpath, folderReady }: Props) {
  const selection = useBrowserSelection();
  const scope = useOpenBatchCleanup();
  // Leaving the browser closes its dialog.
  useEffect(() => () => openBatchCleanup(null), []);
  const selected = selection.libraryId === libraryId ? selectionScope(libraryId, selection.keys) : null;
  return (
    <>
      {selected ? (
        <button type="button" className="secondary-button is-small" onClick={() => openBatchCleanup(selected)}>
          {selectionButtonLabel(selected)}
        </button>
      ) : (
        <button
          type="button"
          className="secondary-button is-small"
          title="Batch clean every PDF under this folder (recursive)"
          disabled={!folderReady}
          onClick={() => openBatchCleanup({ libraryId, folders: [subpath], files: [] })}
        >
          Batch clean folder
        </button>
      )}
      {scope && <BatchCleanupDialog scope={scope} onClose={() => openBatchCleanup(null)} />}
    </>
  );
}
