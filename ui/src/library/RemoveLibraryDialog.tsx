// The question before a library is removed, with its two options. A page dialog rather than a
// native one: the options are check boxes, which a native question cannot hold.

import { useEffect, useRef, useState } from "react";

import {
  DELETE_CACHE_HINT,
  DELETE_CACHE_LABEL,
  DELETE_CLEANUPS_HINT,
  REMOVE_MESSAGE,
  deleteCleanupsLabel,
  removeTitle,
} from "./libraryRules";

interface Props {
  name: string;
  cleanups: number | null;
  onCancel: () => void;
  onRemove: (deleteSearchCache: boolean, deleteCleanups: boolean) => void;
}

function Option({ label, hint, checked, onChange }: { label: string; hint: string; checked: boolean; onChange: (on: boolean) => void }) {
  return (
    <label className="library-dialog-option">
      <input type="checkbox" checked={checked} onChange={(event) => onChange(event.target.checked)} />
      <span>
        <span className="library-dialog-option-label">{label}</span>
        <span className="field-hint">{hint}</span>
      </span>
    </label>
  );
}

export function RemoveLibraryDialog({ name, cleanups, onCancel, onRemove }: Props) {
  const [deleteCache, setDeleteCache] = useState(false);
  const [deleteCleanups, setDeleteCleanups] = useState(false);
  const cancelButton = useRef<HTMLButtonElement>(null);
  const cleanupsLabel = deleteCleanupsLabel(cleanups);
  const destructive = deleteCache || deleteCleanups;
  useEffect(() => {
    cancelButton.current?.focus();
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") onCancel();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onCancel]);
  return (
    <div className="library-dialog-backdrop" onClick={onCancel}>
      <div
        className="card library-dialog"
        role="dialog"
        aria-modal="true"
        aria-labelledby="library-remove-title"
        onClick={(event) => event.stopPropagation()}
      >
        <h3 id="library-remove-title" className="section-title">
          {removeTitle(name)}
        </h3>
        <p className="library-dialog-message">{REMOVE_MESSAGE}</p>
        <Option label={DELETE_CACHE_LABEL} hint={DELETE_CACHE_HINT} checked={deleteCache} onChange={setDeleteCache} />
        {cleanupsLabel && (
          <Option label={cleanupsLabel} hint={DELETE_CLEANUPS_HINT} checked={deleteCleanups} onChange={setDeleteCleanups} />
        )}
        <div className="library-dialog-buttons">
          <button ref={cancelButton} type="button" className="secondary-button" onClick={onCancel}>
            Cancel
          </button>
          <button
            type="button"
            className={destructive ? "danger-button" : "primary-button"}
            onClick={() => onRemove(deleteCache, deleteCleanups && cleanupsLabel !== null)}
          >
            Remove
          </button>
        </div>
      </div>
    </div>
  );
}
