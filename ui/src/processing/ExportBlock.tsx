// "Export As": one button per format, the versions checkbox and the locate-source step. The
// core writes the file and hands it to the host's saved-files road, which announces it.

import { useState } from "react";

import { appStore } from "../state/store";
import { EXPORT_FORMATS, type ExportFormat, PAGE_XML_NEEDS_SOURCE, formatSubtitle } from "./exportRules";
import { errorText, runCommands } from "./runCommands";
import type { SourceFolderState } from "./useSourceFolder";

export interface ExportBlockProps {
  batchId: string;
  source: SourceFolderState;
}

function FormatButton(props: { format: ExportFormat; hasSource: boolean; busy: string | null; run: () => void }) {
  const { format, hasSource, busy, run } = props;
  const generating = busy === format.id;
  return (
    <button type="button" className="export-format" data-format={format.id} disabled={busy !== null} onClick={run}>
      <span className="export-format-label">{generating ? "Generating..." : format.label}</span>
      <span className="export-format-subtitle">{formatSubtitle(format, hasSource)}</span>
    </button>
  );
}

export function ExportBlock({ batchId, source }: ExportBlockProps) {
  const [busy, setBusy] = useState<string | null>(null);
  const [withVersions, setWithVersions] = useState(false);
  const [message, setMessage] = useState<{ text: string; failed: boolean } | null>(null);

  const exportAs = async (format: ExportFormat) => {
    setBusy(format.id);
    setMessage(null);
    try {
      if (format.id === "page-xml" && !source.folder && !(await source.locate())) {
        setMessage({ text: PAGE_XML_NEEDS_SOURCE, failed: true });
        return;
      }
      // The core words what PAGE XML left out; the saved-file notice announces the file.
      const reply = await runCommands.exportBatch(batchId, format.id, withVersions);
      if (reply.message) setMessage({ text: reply.message, failed: reply.saved === null });
    } catch (error) {
      console.error("Download failed:", error);
      const text = `Export failed: ${errorText(error)}`;
      appStore().getState().addLog({ level: "error", message: text });
      setMessage({ text, failed: true });
    } finally {
      setBusy(null);
    }
  };

  return (
    <section className="card results-section export-block">
      <div className="export-head">
        <h2 className="section-title">Export As</h2>
        {!source.folder && (
          <button type="button" className="secondary-button" onClick={() => void source.locate()}>
            Locate source for images
          </button>
        )}
      </div>
      <div className="export-formats">
        {EXPORT_FORMATS.map((format) => (
          <FormatButton key={format.id} format={format} hasSource={source.folder !== null} busy={busy} run={() => void exportAs(format)} />
        ))}
      </div>
      <label className="export-versions">
        <input type="checkbox" checked={withVersions} onChange={(event) => setWithVersions(event.target.checked)} />
        Export all available transcription versions for each image
      </label>
      {message && (
        <p className={`callout export-message${message.failed ? " is-error" : ""}`} role="alert">
          {message.text}
        </p>
      )}
    </section>
  );
}
