// One library in the Library tab: its name (which opens the browser), its PDF count, the build,
// scan, rename and remove buttons, and under it the progress of a running count or build.

import { useState } from "react";

import { useAppState } from "../state/store";
import * as actions from "./libraryActions";
import { countLine, indexLabel, indexTitle, isBusy } from "./libraryRules";
import { ProgressBlock } from "./ProgressBlock";
import { RemoveLibraryDialog } from "./RemoveLibraryDialog";
import { RenameField } from "./RenameField";
import type { LibraryFolder } from "./types";

function BoltIcon() {
  return (
    <svg viewBox="0 0 16 16" width="14" height="14" aria-hidden="true">
      <path d="M9.2 1 3 9h4.3L6.6 15 13 6.9H8.7z" fill="currentColor" />
    </svg>
  );
}

export function LibraryRow({ library }: { library: LibraryFolder }) {
  const progress = useAppState((state) => state.libraryPrecache[library.id]);
  const [renaming, setRenaming] = useState(false);
  const [removal, setRemoval] = useState<{ cleanups: number | null } | null>(null);
  const [deleting, setDeleting] = useState(false);
  const busy = isBusy(progress);

  const askRemove = async () => setRemoval({ cleanups: await actions.cleanupCount(library.id) });
  const remove = async (deleteSearchCache: boolean, deleteCleanups: boolean) => {
    setRemoval(null);
    setDeleting(deleteSearchCache || deleteCleanups);
    await actions.removeLibrary(library.id, deleteSearchCache, deleteCleanups);
    setDeleting(false);
  };

  return (
    <li className="card library-row" data-library-id={library.id}>
      <div className="library-row-main">
        <div className="library-row-text">
          {renaming ? (
            <RenameField
              name={library.name}
              label="Library name"
              onClose={() => setRenaming(false)}
              onRename={(name) => void actions.rename(library.id, name)}
            />
          ) : (
            <button type="button" className="name-button library-name" title="Browse files in this library" onClick={() => actions.browse(library.id)}>
              {library.name}
            </button>
          )}
          <span className="library-count">{deleting ? "Deleting… (this can take 30+ seconds for large libraries)" : countLine(library)}</span>
        </div>
        <div className="library-actions">
          <button
            type="button"
            className="secondary-button is-small library-index-button"
            title={indexTitle(library)}
            disabled={busy || deleting}
            onClick={() => actions.buildCache(library.id)}
          >
            <BoltIcon />
            {indexLabel(library)}
          </button>
          <button type="button" className="text-button is-small" title="Rescan folder" disabled={deleting} onClick={() => actions.rescan(library.id)}>
            Scan
          </button>
          <button type="button" className="icon-button" title="Rename" aria-label="Rename" disabled={deleting} onClick={() => setRenaming(true)}>
            ✎
          </button>
          <button
            type="button"
            className="icon-button library-remove-button"
            title="Remove library"
            aria-label="Remove library"
            disabled={deleting}
            onClick={() => void askRemove()}
          >
            <svg viewBox="0 0 16 16" width="15" height="15" aria-hidden="true">
              <path
                d="M6 2h4l.5 1H13v1.5H3V3h2.5zM4.2 5.5h7.6l-.6 8.5H4.8zM6.5 7v5.5M9.5 7v5.5"
                fill="none"
                stroke="currentColor"
                strokeWidth="1.2"
                strokeLinejoin="round"
              />
            </svg>
          </button>
        </div>
      </div>
      {progress && <ProgressBlock progress={progress} cancel={() => actions.cancelRun(library.id)} />}
      {removal && (
        <RemoveLibraryDialog
          name={library.name}
          cleanups={removal.cleanups}
          onCancel={() => setRemoval(null)}
          onRemove={(cache, cleanups) => void remove(cache, cleanups)}
        />
      )}
    </li>
  );
}
