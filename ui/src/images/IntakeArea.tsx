// The intake parts of the New screen: the drop zone that brings documents in, and the queue
// panel with its header, rows, page total and the way into Prepare Images.

import { useCallback, useState } from "react";

import { invoke } from "../bootstrap/bridge";
import { appStore, useAppState } from "../state/store";
import type { QueueFile } from "../state/types";
import { DropZone } from "./DropZone";
import { addDrop, selectFiles, selectFolder, type IntakeHost } from "./intake";
import type { PageTotals } from "./pageTotals";
import { editedCount, filesBadge } from "./queueFormat";
import { QueueList } from "./QueueList";
import "./images.css";

const host: IntakeHost = { invoke, state: () => appStore().getState() };

export function IntakeDropZone({ compact }: { compact: boolean }) {
  const [scanning, setScanning] = useState(false);
  return (
    <DropZone
      scanning={scanning}
      compact={compact}
      onDrop={(payload) => void addDrop(host, payload, setScanning)}
      selectFolder={() => void selectFolder(host, setScanning)}
      selectFiles={() => void selectFiles(host)}
    />
  );
}

function QueueSummary({ documents, totals }: { documents: number; totals: PageTotals }) {
  const pages = totals.counting ? "counting pages…" : `${totals.pages} page${totals.pages === 1 ? "" : "s"}`;
  return (
    <p className="queue-summary" data-counting={totals.counting ? "yes" : "no"}>
      {documents} document{documents === 1 ? "" : "s"} · {pages}
    </p>
  );
}

function PrepareImages({ files }: { files: readonly QueueFile[] }) {
  const open = useCallback(() => {
    appStore().getState().setImagePrepIndex(0);
    appStore().getState().setView("image-prep");
  }, []);
  if (!files.some((file) => file.type === "image")) return null;
  const edited = editedCount(files);
  return (
    <div className="prepare-images">
      <button type="button" className="secondary-button" onClick={open}>
        Prepare Images
        {edited > 0 && <span className="badge is-accent prepare-edited">{edited} edited</span>}
      </button>
      {edited === 0 && <span className="prepare-hint">Automatically crop and optimize</span>}
    </div>
  );
}

export interface QueuePanelProps {
  files: readonly QueueFile[];
  totals: PageTotals;
  countFailures: ReadonlyMap<string, string>;
}

export function QueuePanel({ files, totals, countFailures }: QueuePanelProps) {
  const pendingSource = useAppState((state) => state.pendingSourceDirectory);
  return (
    <section className="card is-flush queue-panel" aria-label="Queue">
      <header className="queue-header">
        <h2 className="section-title">Queue</h2>
        {files.length > 0 && <span className="badge queue-badge">{filesBadge(files.length)}</span>}
        {files.length > 0 && (
          <button type="button" className="text-button queue-clear" onClick={() => appStore().getState().clearFiles()}>
            Clear all
          </button>
        )}
      </header>
      {pendingSource && files.length > 0 && (
        <p className="queue-source" title={pendingSource}>
          Source folder: {pendingSource.split("/").filter(Boolean).pop() ?? pendingSource}
        </p>
      )}
      <QueueList files={files} countFailures={countFailures} remove={(id) => appStore().getState().removeFile(id)} />
      {files.length > 0 && (
        <footer className="queue-footer">
          <QueueSummary documents={files.length} totals={totals} />
          <PrepareImages files={files} />
        </footer>
      )}
    </section>
  );
}
