// The summary of a run (and the export place of a saved batch): heading and counts, the batch's
// name, then either "Retry failed" for a failed run or editing, exports and the preview.

import { useMemo } from "react";

import { appStore, useAppState } from "../state/store";
import { BatchName } from "./BatchName";
import { ExportBlock } from "./ExportBlock";
import { type BatchView, type ResultRecord, resultCounts, resultsHeading, summaryParts } from "./resultsRules";
import { RetryFailed } from "./RetryFailed";
import { TranscriptionPreview } from "./TranscriptionPreview";
import { useSourceFolder } from "./useSourceFolder";
import "./processing.css";

/** Back to the New screen with nothing of this run left in the window; a task bar stays. */
function startNewBatch(): void {
  const state = appStore().getState();
  state.clearFiles();
  state.clearLogs();
  state.applyRunUpdate({ results: [], processingStats: null, currentBatch: null });
  appStore().setState({ searchState: null });
  state.setView("queue");
}

function editTranscriptions(batchId: string): void {
  // The editor loads the batch's pages itself, in display order, and opens the first.
  appStore().setState({ currentBatchId: batchId, currentFileIndex: 0, view: "editor" });
}

export function ResultsScreen() {
  const batch = useAppState((state) => state.currentBatch) as BatchView | null;
  const results = useAppState((state) => state.results) as ResultRecord[];
  const stats = useAppState((state) => state.processingStats);
  const counts = useMemo(() => resultCounts(results, stats, batch), [results, stats, batch]);
  const source = useSourceFolder(batch?.id, counts.runFailed);
  const heading = resultsHeading(counts);
  const tone = counts.runFailed ? "is-failed" : counts.stoppedEarly > 0 ? "is-warning" : "is-done";
  return (
    <section className="run-screen results-screen" aria-label="Results">
      <div className="card run-card results-card">
        <header className={`results-head ${tone}`}>
          <span className="results-mark" aria-hidden="true">
            {counts.runFailed ? "\u2715" : counts.stoppedEarly > 0 ? "!" : "\u2713"}
          </span>
          <div className="results-title">
            <h1>{heading}</h1>
            <p className="results-summary">
              {summaryParts(counts, stats, Date.now()).map((part) => (
                <span key={part}>{part}</span>
              ))}
            </p>
            {counts.firstError && <p className="callout is-error results-error">{counts.firstError}</p>}
          </div>
        </header>
        {batch?.id && <BatchName batchId={batch.id} name={batch.name ?? ""} />}
        {batch?.id && <RetryFailed batchId={batch.id} runFailed={counts.runFailed} source={source} />}
        <div className="results-actions">
          {batch?.id && !counts.runFailed && (
            <button type="button" className="primary-button" disabled={results.length === 0} onClick={() => editTranscriptions(batch.id!)}>
              Edit Transcriptions
            </button>
          )}
          <button type="button" className="secondary-button" onClick={startNewBatch}>
            Start New Batch
          </button>
        </div>
      </div>
      {batch?.id && !counts.runFailed && (
        <>
          <ExportBlock batchId={batch.id} source={source} />
          <TranscriptionPreview results={results} />
        </>
      )}
    </section>
  );
}
