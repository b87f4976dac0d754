// The viewer's tools that take the document out of the application: write-back of its
// clean-ups into the PDF and restoring the backup (each asked first by the host as a native
// question), and the PAGE XML export with its progress.

import { useEffect, useState } from "react";

import { bridge, invoke } from "../../bootstrap/bridge";
import { appStore } from "../../state/store";

export const PAGE_XML_PROGRESS_EVENT = "qm:library-page-xml-progress";

interface Props {
  libraryId: string;
  relativePath: string;
  cleanedPages: number;
  /** The PDF changed on disk (written back or restored). */
  onChanged: () => void;
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));
const logError = (message: string) => appStore().getState().addLog({ level: "error", message });

export function writeBackTitle(pages: number): string {
  return `Embed ${pages} cleaned pages as an invisible text layer in the original PDF (backup created)`;
}

export function PdfTools({ libraryId, relativePath, cleanedPages, onChanged }: Props) {
  const [busy, setBusy] = useState(false);
  const [exporting, setExporting] = useState<{ done: number; total: number } | null>(null);
  const args = { id: libraryId, relativePath };

  useEffect(
    () =>
      bridge().onHostEvent(PAGE_XML_PROGRESS_EVENT, (payload) => {
        const progress = payload as { relativePath: string; done: number; total: number };
        if (progress.relativePath === relativePath) setExporting({ done: progress.done, total: progress.total });
      }),
    [relativePath],
  );

  const writeBack = async () => {
    setBusy(true);
    try {
      if ((await invoke("library_write_back", args)).written) onChanged();
    } catch (error) {
      logError(`Write-back failed: ${messageOf(error)}`);
    } finally {
      setBusy(false);
    }
  };
  const restore = async () => {
    setBusy(true);
    try {
      if ((await invoke("library_restore_backup", args)).restored) onChanged();
    } catch (error) {
      logError(`Restore failed: ${messageOf(error)}`);
    } finally {
      setBusy(false);
    }
  };
  const pageXml = async () => {
    setExporting({ done: 0, total: 0 });
    try {
      await invoke("library_page_xml", args);
    } catch (error) {
      if (!(error instanceof Error && error.name === "CancelledError")) logError(`PAGE XML export failed: ${messageOf(error)}`);
    } finally {
      setExporting(null);
    }
  };

  return (
    <>
      <button
        type="button"
        className="secondary-button is-small"
        title="Export this file as PAGE XML for Transkribus or eScriptorium: each page's image, with the position of every line from its OCR, and the AI cleanup's text where a page has one"
        disabled={exporting !== null}
        onClick={() => void pageXml()}
      >
        {exporting && exporting.total > 0 ? `PAGE XML ${exporting.done} / ${exporting.total}` : "PAGE XML"}
      </button>
      {cleanedPages > 0 && (
        <>
          <button type="button" className="secondary-button is-small" title={writeBackTitle(cleanedPages)} disabled={busy} onClick={() => void writeBack()}>
            Write back ({cleanedPages})
          </button>
          <button type="button" className="secondary-button is-small" title="Restore original PDF from .bak.pdf" disabled={busy} onClick={() => void restore()}>
            Restore .bak
          </button>
        </>
      )}
    </>
  );
}
