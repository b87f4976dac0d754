// The intake part of the New screen: the drop zone, the queue with its page total, and the way
// into Prepare Images.

import { useCallback, useMemo, useState } from "react";

import { invoke } from "../bootstrap/bridge";
import { appStore, useAppState } from "../state/store";
import { DropZone } from "./DropZone";
import { addDrop, selectFiles, selectFolder, type IntakeHost } from "./intake";
import { pageTotals } from "./pageTotals";
import { QueueList } from "./QueueList";
import { usePageCounting } from "./usePageCounting";
import "./images.css";

const host: IntakeHost = { invoke, state: () => appStore().getState() };

function QueueSummary({ documents, pages, counting }: { documents: number; pages: number; counting: boolean }) {
  return (
    <p className="queue-summary" data-counting={counting ? "yes" : "no"}>
      {documents} document{documents === 1 ? "" : "s"} · {counting ? "counting pages…" : `${pages} page${pages === 1 ? "" : "s"}`}
    </p>
  );
}

export function IntakeArea() {
  const files = useAppState((state) => state.files);
  const pendingSource = useAppState((state) => state.pendingSourceDirectory);
  const [scanning, setScanning] = useState(false);
  const failures = usePageCounting(files);
  const failedIds = useMemo(() => new Set(failures.keys()), [failures]);
  const totals = pageTotals(files, failedIds);
  const imageCount = files.filter((file) => file.type === "image").length;

  const openPrepare = useCallback(() => {
    appStore().getState().setImagePrepIndex(0);
    appStore().getState().setView("image-prep");
  }, []);

  return (
    <div className="intake">
      <DropZone
        scanning={scanning}
        compact={files.length > 0}
        onDrop={(payload) => void addDrop(host, payload, setScanning)}
        selectFolder={() => void selectFolder(host, setScanning)}
        selectFiles={() => void selectFiles(host)}
      />
      {files.length > 0 && (
        <section className="queue-panel" aria-label="Queue">
          <header className="queue-header">
            <div>
              <h2>Queue</h2>
              <QueueSummary documents={files.length} pages={totals.pages} counting={totals.counting} />
            </div>
            <div className="queue-actions">
              <button type="button" className="secondary-button" disabled={imageCount === 0} onClick={openPrepare}>
                Prepare Images
              </button>
              <button type="button" className="text-button" onClick={() => appStore().getState().clearFiles()}>
                Clear all
              </button>
            </div>
          </header>
          {pendingSource && (
            <p className="queue-source" title={pendingSource}>
              Source folder: {pendingSource.split("/").filter(Boolean).pop() ?? pendingSource}
            </p>
          )}
          <QueueList files={files} countFailures={failures} remove={(id) => appStore().getState().removeFile(id)} />
        </section>
      )}
    </div>
  );
}
