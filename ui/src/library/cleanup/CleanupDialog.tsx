// "AI Cleanup": one page's OCR text beside its AI clean-up, which the user can run, run again
// with another model, edit and save, or delete. Hand edits are kept while the dialog is open
// until a run replaces the record; saving an edit does not reset the field.

import { useEffect, useRef, useState } from "react";

import { invoke } from "../../bootstrap/bridge";
import { SingleModelPicker } from "../../models/SingleModelPicker";
import { appStore, useAppState } from "../../state/store";
import type { LogLevel } from "../../state/types";
import type { CleanupRecord, ViewerTarget } from "../viewer/types";
import { cleanedMessage, cleanupSubtitle, shortCleanupNotice } from "./cleanupRules";
import "./cleanup.css";

interface Props {
  target: ViewerTarget;
  page: number;
  onClose: () => void;
  /** A record was made, changed or deleted. */
  onChanged: () => void;
}

const log = (level: LogLevel, message: string) => appStore().getState().addLog({ level, message });
const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));
const NO_TEXT = "This page has no text to clean.";

export function CleanupDialog({ target, page, onClose, onChanged }: Props) {
  const provider = useAppState((state) => state.settings.selectedProvider);
  const primary = useAppState((state) => state.settings.providers[state.settings.selectedProvider]?.primaryModel.model ?? "");
  const [model, setModel] = useState(primary);
  const [ocr, setOcr] = useState<string | null>(null);
  const [transcription, setTranscription] = useState(false);
  const [record, setRecord] = useState<CleanupRecord | null>(null);
  const [ratio, setRatio] = useState<number | null>(null);
  const [text, setText] = useState("");
  const [running, setRunning] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [lastCost, setLastCost] = useState<number | null>(null);
  const closeButton = useRef<HTMLButtonElement>(null);
  const args = { id: target.libraryId, relativePath: target.relativePath, pageNumber: page };

  useEffect(() => {
    let live = true;
    invoke("library_viewer_page", args)
      .then((reply) => {
        if (!live) return;
        setOcr(reply.text);
        setTranscription(reply.textSource === "transcription");
        setRecord(reply.cleanup);
        setRatio(reply.lengthRatio);
        setText(reply.cleanup?.cleanedText ?? "");
      })
      .catch((failure: unknown) => live && setError(messageOf(failure)));
    return () => {
      live = false;
    };
  }, [target.libraryId, target.relativePath, page]);

  useEffect(() => {
    closeButton.current?.focus();
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape" && !running) onClose();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onClose, running]);

  const run = async () => {
    if (ocr !== null && ocr.trim() === "") {
      setError(NO_TEXT);
      return;
    }
    setRunning(true);
    setError(null);
    try {
      const reply = await invoke("library_viewer_cleanup", { ...args, model: model || undefined });
      setRecord(reply.record);
      setRatio(reply.lengthRatio);
      setText(reply.record.cleanedText);
      if (typeof reply.record.cost === "number") setLastCost(reply.record.cost);
      log("success", cleanedMessage(page, target.fileName, reply.record.cost));
      onChanged();
    } catch (failure) {
      const name = failure instanceof Error ? failure.name : "";
      if (name === "NoProviderError") log("error", messageOf(failure));
      else if (name === "NoApiKeyError") log("warning", messageOf(failure));
      else {
        setError(messageOf(failure));
        log("error", `Cleanup failed on ${target.fileName} page ${page}: ${messageOf(failure)}`);
      }
    } finally {
      setRunning(false);
    }
  };

  const saveEdits = async () => {
    try {
      const saved = await invoke("library_viewer_cleanup_save", { ...args, cleanedText: text });
      setRecord(saved);
      log("success", `Saved edits to cleanup (page ${page})`);
      onChanged();
    } catch (failure) {
      log("error", `Failed to save edits: ${messageOf(failure)}`);
    }
  };

  const remove = async () => {
    try {
      if (!(await invoke("library_viewer_cleanup_delete", args)).deleted) return;
      setRecord(null);
      setRatio(null);
      setText("");
      log("info", `Deleted cleanup for page ${page}`);
      onChanged();
    } catch (failure) {
      log("error", `Failed to delete cleanup: ${messageOf(failure)}`);
    }
  };

  const edited = record !== null && text !== record.cleanedText;
  const notice = running ? null : shortCleanupNotice(ratio, transcription);
  return (
    <div className="cleanup-backdrop" role="presentation">
      <div className="cleanup-dialog card" role="dialog" aria-modal="true" aria-label="AI Cleanup">
        <header className="cleanup-head">
          <div className="cleanup-title">
            <h2 className="section-title">
              AI Cleanup · {target.fileName} · Page {page}
            </h2>
            <p className="library-muted cleanup-subtitle">{cleanupSubtitle(record, lastCost)}</p>
          </div>
          <label className="cleanup-model">
            <span>Model:</span>
            <SingleModelPicker provider={provider} value={model} onChange={setModel} compact placeholder={primary || "Select a model…"} />
          </label>
          <button type="button" className="icon-button" title="Close" aria-label="Close" ref={closeButton} onClick={onClose}>
            ×
          </button>
        </header>
        <div className="cleanup-panes">
          <section className="cleanup-pane">
            <h3 className="overline">{transcription ? "Earlier transcription" : "Original OCR"}</h3>
            <textarea className="input cleanup-text" readOnly value={ocr ?? ""} aria-label={transcription ? "Earlier transcription" : "Original OCR"} />
          </section>
          <section className="cleanup-pane">
            <h3 className="overline">
              AI-cleaned (editable) {edited && <span className="badge is-warning">Unsaved edits</span>}
            </h3>
            {running ? (
              <div className="cleanup-running">
                <span className="spinner" /> Running AI cleanup…
              </div>
            ) : (
              <textarea
                className="input cleanup-text"
                value={text}
                placeholder="No cleanup yet. Use the buttons below to generate one."
                aria-label="AI-cleaned (editable)"
                onChange={(event) => setText(event.target.value)}
              />
            )}
            {notice && <p className="callout cleanup-notice">{notice}</p>}
          </section>
        </div>
        {error && !running && <p className="callout is-error">{error}</p>}
        <footer className="cleanup-foot">
          <button type="button" className="primary-button" title="Send the OCR text and an image of the page to the AI" disabled={running} onClick={() => void run()}>
            {record ? "Regenerate" : "Clean page"}
          </button>
          {record && (
            <button type="button" className="danger-button" disabled={running} onClick={() => void remove()}>
              Delete
            </button>
          )}
          <button type="button" className="secondary-button" disabled={!edited || running} onClick={() => void saveEdits()}>
            Save edits
          </button>
        </footer>
      </div>
    </div>
  );
}
