// The prompt editor: saved prompts on one side, a working copy of the prompt in use on the
// other. Only saving or choosing a prompt changes the text that is sent.

import { useEffect, useRef, useState, type ReactNode } from "react";

import type { SavedPrompt } from "../state/types";
import { currentPromptId, newPromptId, selectTooltip, showsUnsavedRow } from "./promptRules";

export interface PromptEditorProps {
  textInUse: string;
  activeId: string | null;
  saved: SavedPrompt[];
  note?: ReactNode;
  /** Puts a text and its saved id (or none) in use. */
  use: (text: string, id: string | null) => void;
  storeSaved: (saved: SavedPrompt[]) => void;
}

function NameField({ initial, done }: { initial: string; done: (name: string | null) => void }) {
  const [name, setName] = useState(initial);
  // Escape closes the field, and the blur of its removal must not then save it.
  const finished = useRef(false);
  const finish = (value: string | null) => {
    if (finished.current) return;
    finished.current = true;
    done(value);
  };
  return (
    <input
      className="input settings-input prompt-name-field"
      placeholder="Prompt name"
      aria-label="Prompt name"
      autoFocus
      value={name}
      onChange={(event) => setName(event.target.value)}
      onKeyDown={(event) => {
        if (event.key === "Enter") finish(name);
        if (event.key === "Escape") finish(null);
      }}
      onBlur={() => finish(name)}
    />
  );
}

const EditedMark = () => (
  <span className="prompt-edited" title="Edited, not saved yet">
    ●
  </span>
);

interface SavedPromptRowProps {
  prompt: SavedPrompt;
  current: boolean;
  edited: boolean;
  renaming: boolean;
  select: () => void;
  startRename: () => void;
  rename: (name: string | null) => void;
  remove: () => void;
}

function SavedPromptRow({ prompt, current, edited, renaming, select, startRename, rename, remove }: SavedPromptRowProps) {
  return (
    <li className={`prompt-row${current ? " is-current" : ""}`}>
      {renaming ? (
        <NameField initial={prompt.name} done={rename} />
      ) : (
        <>
          <button type="button" className="prompt-select" title={selectTooltip(prompt.name, current, edited)} onClick={select}>
            {prompt.name}
            {current && edited && <EditedMark />}
          </button>
          <button type="button" className="icon-button settings-icon" title="Rename" aria-label="Rename" onClick={startRename}>
            ✎
          </button>
          <button type="button" className="icon-button settings-icon" title="Delete prompt" aria-label="Delete prompt" onClick={remove}>
            ×
          </button>
        </>
      )}
    </li>
  );
}

export function PromptEditor({ textInUse, activeId, saved, note, use, storeSaved }: PromptEditorProps) {
  const [draft, setDraft] = useState(textInUse);
  const [naming, setNaming] = useState(false);
  const [renaming, setRenaming] = useState<string | null>(null);
  useEffect(() => {
    setDraft(textInUse);
    setNaming(false);
    setRenaming(null);
  }, [textInUse]);

  const edited = draft !== textInUse;
  const currentId = currentPromptId(textInUse, activeId, saved);
  const current = saved.find((prompt) => prompt.id === currentId) ?? null;

  const select = (prompt: SavedPrompt) => {
    if (edited && !window.confirm("Discard unsaved changes to the prompt?")) return;
    setDraft(prompt.text);
    use(prompt.text, prompt.id);
  };
  const saveNew = (name: string | null) => {
    setNaming(false);
    const trimmed = name?.trim() ?? "";
    if (!trimmed) return;
    const record = { id: newPromptId(), name: trimmed, text: draft };
    storeSaved([...saved, record]);
    use(draft, record.id);
  };
  const rename = (id: string, name: string | null) => {
    setRenaming(null);
    const trimmed = name?.trim() ?? "";
    if (trimmed) storeSaved(saved.map((prompt) => (prompt.id === id ? { ...prompt, name: trimmed } : prompt)));
  };
  const remove = (prompt: SavedPrompt) => {
    if (!window.confirm(`Delete saved prompt "${prompt.name}"? The text in the box is not affected.`)) return;
    storeSaved(saved.filter((entry) => entry.id !== prompt.id));
    if (prompt.id === activeId || prompt.id === currentId) use(textInUse, null);
  };
  const saveOver = () => {
    if (!current) return;
    storeSaved(saved.map((prompt) => (prompt.id === current.id ? { ...prompt, text: draft } : prompt)));
    use(draft, current.id);
  };

  return (
    <div className="prompt-editor">
      <div className="prompt-editor-body">
        <div className="prompt-list">
          <div className="prompt-list-head">
            <span>Saved prompts</span>
            <button type="button" className="icon-button settings-icon" title="Save the text in the box as a new prompt" onClick={() => setNaming(true)}>
              +
            </button>
          </div>
          {saved.length === 0 && !naming && <p className="settings-muted">No saved prompts yet. Use + to keep this text under a name.</p>}
          <ul>
            {saved.map((prompt) => (
              <SavedPromptRow
                key={prompt.id}
                prompt={prompt}
                current={prompt.id === currentId}
                edited={edited}
                renaming={renaming === prompt.id}
                select={() => select(prompt)}
                startRename={() => setRenaming(prompt.id)}
                rename={(name) => rename(prompt.id, name)}
                remove={() => remove(prompt)}
              />
            ))}
            {showsUnsavedRow(currentId, naming, textInUse) && (
              <li className="prompt-row is-current is-unsaved">
                <span className="prompt-select">
                  Unsaved prompt
                  {edited && <EditedMark />}
                </span>
              </li>
            )}
            {naming && (
              <li className="prompt-row">
                <NameField initial="" done={saveNew} />
              </li>
            )}
          </ul>
        </div>
        <textarea
          className="input settings-textarea prompt-box"
          aria-label="Prompt"
          value={draft}
          rows={9}
          onChange={(event) => setDraft(event.target.value)}
        />
      </div>
      {edited && (
        <div className="prompt-edited-bar">
          <span>Prompt has been edited. Save to update.</span>
          <button type="button" className="primary-button is-small" onClick={current ? saveOver : () => setNaming(true)}>
            {current ? "Save Prompt" : "Save as New"}
          </button>
        </div>
      )}
      {note && <div className="settings-note">{note}</div>}
    </div>
  );
}
