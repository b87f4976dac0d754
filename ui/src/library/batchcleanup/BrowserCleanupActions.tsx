// The browser's batch clean-up buttons: the folder shown with every PDF below it, or what is
// selected in it; each opens the batch clean-up dialog.

import { useState } from "react";

import { useBrowserSelection } from "../browser/browserSelection";
import { selectionButtonLabel, selectionScope } from "./batchCleanupRules";
import { BatchCleanupDialog } from "./BatchCleanupDialog";
import type { CleanupScopeRequest } from "./types";

export function BrowserCleanupActions({ libraryId, subpath }: { libraryId: string; subpath: string }) {
  const selection = useBrowserSelection();
  const [scope, setScope] = useState<CleanupScopeRequest | null>(null);
  const selected = selection.libraryId === libraryId ? selectionScope(libraryId, selection.keys) : null;
  return (
    <>
      {selected && (
        <button type="button" className="secondary-button is-small" onClick={() => setScope(selected)}>
          {selectionButtonLabel(selected)}
        </button>
      )}
      <button
        type="button"
        className="secondary-button is-small"
        title="Batch clean every PDF under this folder (recursive)"
        onClick={() => setScope({ libraryId, folders: [subpath], files: [] })}
      >
        Batch clean folder
      </button>
      {scope && <BatchCleanupDialog scope={scope} onClose={() => setScope(null)} />}
    </>
  );
}
