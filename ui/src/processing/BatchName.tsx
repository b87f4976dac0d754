// "Saved as: {name}" with its edit button; editing renames the batch on disk. A batch that
// still has its default name opens the field at once, inviting a real name; that field is
// labelled "Saved as:" like the line it replaces and takes the keyboard focus only when the
// user asked to rename, so the screen does not open typing into it.

import { useEffect, useState } from "react";

import { appStore } from "../state/store";
import { hasDefaultBatchName } from "./resultsRules";
import { errorText, runCommands } from "./runCommands";

function log(level: "success" | "error", message: string): void {
  appStore().getState().addLog({ level, message });
}

export function BatchName({ batchId, name }: { batchId: string; name: string }) {
  const [editing, setEditing] = useState(() => hasDefaultBatchName(name));
  const [draft, setDraft] = useState(name);
  const [askedByUser, setAskedByUser] = useState(false);
  // Another batch on the same screen starts over.
  useEffect(() => {
    setEditing(hasDefaultBatchName(name));
    setAskedByUser(false);
    setDraft(name);
  }, [batchId]);

  const save = async () => {
    const wanted = draft.trim();
    if (!wanted) return;
    try {
      const manifest = await runCommands.rename(batchId, wanted);
      const state = appStore().getState();
      state.applyRunUpdate({ currentBatch: manifest ?? { ...(state.currentBatch ?? {}), name: wanted } });
      log("success", `Renamed to "${wanted}"`);
      setEditing(false);
    } catch (error) {
      log("error", `Failed to rename: ${errorText(error)}`);
    }
  };

  if (!editing) {
    return (
      <div className="batch-name">
        <span>
          Saved as: <strong>{name}</strong>
        </span>
        <button type="button" className="icon-button" title="Rename" aria-label="Rename" onClick={() => {
            setAskedByUser(true);
            setEditing(true);
          }}>
          <svg viewBox="0 0 16 16" width="14" height="14" aria-hidden="true">
            <path d="M11.5 2.5l2 2L6 12l-2.8.8L4 10z" fill="none" stroke="currentColor" strokeWidth="1.4" strokeLinejoin="round" />
          </svg>
        </button>
      </div>
    );
  }
  return (
    <form
      className="batch-name is-editing"
      onSubmit={(event) => {
        event.preventDefault();
        void save();
      }}
    >
      <label htmlFor={`batch-name-${batchId}`}>Saved as:</label>
      <input
        id={`batch-name-${batchId}`}
        type="text"
        className="input"
        value={draft}
        placeholder="Enter a name for this batch..."
        aria-label="Batch name"
        autoFocus={askedByUser}
        onFocus={(event) => event.currentTarget.select()}
        onChange={(event) => setDraft(event.target.value)}
      />
      <button type="submit" className="primary-button" disabled={!draft.trim()}>
        Save
      </button>
      <button
        type="button"
        className="secondary-button"
        onClick={() => {
          setDraft(name);
          setEditing(false);
        }}
      >
        Cancel
      </button>
    </form>
  );
}
