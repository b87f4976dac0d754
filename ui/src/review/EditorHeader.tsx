// The editor's header: back to My Transcriptions, the batch's name (click to rename) with the
// page's place in the batch, the search box, the versions button and the export.

import { useState } from "react";

import { BatchSearchBox } from "./BatchSearchBox";
import { editorCommands, errorText, log } from "./editorCommands";

export interface EditorHeaderProps {
  batchId: string;
  name: string;
  index: number;
  count: number;
  badge: number | null;
  initialQuery: string;
  searching: boolean;
  onRenamed: (name: string) => void;
  onBack: () => void;
  onSearch: (query: string) => void;
  onVersions: () => void;
  onExport: () => void;
}

function BatchTitle({ batchId, name, onRenamed }: Pick<EditorHeaderProps, "batchId" | "name" | "onRenamed">) {
  const [draft, setDraft] = useState<string | null>(null);
  const finish = async () => {
    if (draft === null) return;
    const wanted = draft.trim();
    setDraft(null);
    if (!wanted || wanted === name) return;
    try {
      await editorCommands.rename(batchId, wanted);
      onRenamed(wanted);
      log("success", `Renamed batch to "${wanted}"`);
    } catch (error) {
      log("error", `Failed to rename batch: ${errorText(error)}`);
    }
  };
  if (draft === null) {
    return (
      <button type="button" className="batch-title" title="Click to rename" onClick={() => setDraft(name)}>
        {name}
      </button>
    );
  }
  return (
    <input
      className="input batch-title-input"
      value={draft}
      aria-label="Batch name"
      autoFocus
      onFocus={(event) => event.currentTarget.select()}
      onChange={(event) => setDraft(event.target.value)}
      onBlur={() => void finish()}
      onKeyDown={(event) => {
        if (event.key === "Enter") void finish();
        if (event.key === "Escape") setDraft(null);
      }}
    />
  );
}

export function EditorHeader(props: EditorHeaderProps) {
  return (
    <header className="editor-head">
      <button type="button" className="secondary-button is-small" onClick={props.onBack}>
        Back
      </button>
      <div className="editor-title">
        <BatchTitle batchId={props.batchId} name={props.name} onRenamed={props.onRenamed} />
        <span className="editor-place">
          {props.index + 1} of {props.count}
        </span>
      </div>
      <BatchSearchBox initial={props.initialQuery} searching={props.searching} onSearch={props.onSearch} />
      <button type="button" className="secondary-button is-small" title="View and compare versions" onClick={props.onVersions}>
        Additional Transcriptions
        {props.badge !== null && <span className="badge is-accent">{props.badge}</span>}
      </button>
      <button type="button" className="primary-button is-small" onClick={props.onExport}>
        Export Transcriptions
      </button>
    </header>
  );
}
