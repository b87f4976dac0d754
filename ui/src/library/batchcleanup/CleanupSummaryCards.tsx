// One card per batch clean-up sent as provider jobs: what was sent, how far it is back, what
// it cost, and "Check now", "Stop" or "Dismiss". At the top of the Library tab for every
// library, and in the browser for its own.

import { useState } from "react";

import { checkJobsNow } from "../../processing/jobsEvents";
import { useAppState } from "../../state/store";
import { dismissRecord } from "./batchCleanupActions";
import * as rules from "./batchCleanupRules";
import type { CleanupUploads, RemoteCleanupRecord } from "./types";
import "./batchcleanup.css";

function startedAt(record: RemoteCleanupRecord): string {
  const time = new Date(record.submittedAt);
  return Number.isNaN(time.getTime()) ? record.submittedAt : time.toLocaleString();
}

function Card({ record, uploads }: { record: RemoteCleanupRecord; uploads: CleanupUploads }) {
  const [asking, setAsking] = useState(false);
  const [checking, setChecking] = useState(false);
  const finished = record.finishedAt !== undefined;
  const progress = rules.cardProgress(record, uploads);
  const problem = rules.cardProblem(record);
  const check = async () => {
    setChecking(true);
    await checkJobsNow();
    setChecking(false);
  };
  return (
    <li className="card cleanup-card" data-record-id={record.id}>
      <div className="cleanup-card-head">
        <div className="cleanup-card-text">
          <span className="cleanup-card-title">{rules.cardTitle(record)}</span>
          <span className="library-muted cleanup-card-sub">{rules.cardSubtitle(record, startedAt(record))}</span>
        </div>
        <div className="library-actions">
          {!finished && (
            <button type="button" className="secondary-button is-small" title="Ask the provider for progress now and save any finished pages" disabled={checking} onClick={() => void check()}>
              {checking ? <span className="spinner is-small" aria-hidden="true" /> : "Check now"}
            </button>
          )}
          {!finished && !record.uploading && !asking && (
            <button type="button" className="text-button is-small" title="Stop the jobs still waiting at the provider" onClick={() => setAsking(true)}>
              Stop
            </button>
          )}
          {finished && (
            <button type="button" className="text-button is-small" title="Remove this summary. Cleaned pages stay saved." onClick={() => dismissRecord(record.id)}>
              Dismiss
            </button>
          )}
        </div>
      </div>
      <p className="cleanup-card-status">{rules.cardStatus(record, uploads)}</p>
      <p className="cleanup-card-counts">{rules.cardCounts(record)}</p>
      {problem && <p className="cleanup-card-problem">{problem}</p>}
      {progress && (
        <div className="library-bar">
          <div className="library-bar-fill" style={{ width: `${progress.total > 0 ? Math.min(100, (progress.done / progress.total) * 100) : 0}%` }} />
        </div>
      )}
      {asking && (
        <div className="cleanup-card-ask">
          <span>{rules.stopQuestion(record)}</span>
          <button type="button" className="danger-button is-small" onClick={() => dismissRecord(record.id)}>
            Stop jobs
          </button>
          <button type="button" className="text-button is-small" onClick={() => setAsking(false)}>
            Keep waiting
          </button>
        </div>
      )}
    </li>
  );
}

/** The cards of every record, or of one library's. */
export function CleanupSummaryCards({ libraryId }: { libraryId?: string }) {
  const records = useAppState((state) => state.libraryRemoteCleanups);
  const uploads = useAppState((state) => state.libraryCleanupUploads);
  const shown = libraryId ? records.filter((record) => record.libraryId === libraryId) : records;
  if (shown.length === 0) return null;
  return (
    <ul className="cleanup-cards" aria-label="Batch cleanups">
      {shown.map((record) => (
        <Card key={record.id} record={record} uploads={uploads} />
      ))}
    </ul>
  );
}
