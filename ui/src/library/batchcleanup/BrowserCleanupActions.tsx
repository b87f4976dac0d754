// The browser's batch clean-up buttons: the folder shown with every PDF below it, or what is
// selected in it; each opens the batch clean-up dialog, which is also where a file row's bolt
// opens it.

import { useEffect } from "react";

import { useBrowserSelection } from "../browser/browserSelection";
import { selectionButtonLabel, selectionScope } from "./batchCleanupRules";
import { openBatchCleanup, useOpenBatchCleanup } from "./batchCleanupOpen";
import { BatchCleanupDialog } from "./BatchCleanupDialog";

export function BrowserCleanupActions({ libraryId, subpath }: { libraryId: string; subpath: string }) {
  const selection = useBrowserSelection();
  const scope = useOpenBatchCleanup();
  // Leaving the browser closes its dialog.
  useEffect(() => () => openBatchCleanup(null), []);
  const selected = selection.libraryId === libraryId ? selectionScope(libraryId, selection.keys) : null;
  return (
    <>
      {selected && (
        <button type="button" className="secondary-button is-small" onClick={() => openBatchCleanup(selected)}>
          {selectionButtonLabel(selected)}
        </button>
      )}
      <button
        type="button"
        className="secondary-button is-small"
        title="Batch clean every PDF under this folder (recursive)"
        onClick={() => openBatchCleanup({ libraryId, folders: [subpath], files: [] })}
      >
        Batch clean folder
      </button>
      {scope && <BatchCleanupDialog scope={scope} onClose={() => openBatchCleanup(null)} />}
    </>
  );
}
