// The processing view: progress, counters, what is being worked on, the latest page, the
// Activity Log and the cancel button. It only reads the run's fields of the store.

import { useEffect, useState } from "react";

import { appStore, useAppState } from "../state/store";
import type { LogEntry } from "../state/types";
import {
  percentComplete,
  processingCounters,
  recentLogs,
  retryWaitLine,
  runStatusLine,
} from "./progressRules";
import type { ResultRecord } from "./resultsRules";
import { cancelRun } from "./runActions";
import { WaitingJobs } from "./WaitingJobs";
import "./processing.css";

function LogLine({ entry }: { entry: LogEntry }) {
  return (
    <li className={`log-entry is-${entry.level}`}>
      <time className="log-time">{new Date(entry.timestamp).toLocaleTimeString()}</time>
      <span className="log-message">{entry.message}</span>
    </li>
  );
}

function ActivityLog() {
  const logs = useAppState((state) => state.logs);
  const [open, setOpen] = useState(false);
  const shown = recentLogs(logs);
  return (
    <section className="card is-flush run-card activity-log">
      <button type="button" className="fold-head activity-log-toggle" aria-expanded={open} onClick={() => setOpen(!open)}>
        <span className={`chevron${open ? " is-open" : ""}`} aria-hidden="true" />
        Activity Log
        <span className="badge activity-log-count">{logs.length}</span>
      </button>
      {open &&
        (shown.length === 0 ? (
          <p className="activity-log-empty">No activity yet...</p>
        ) : (
          <ol className="activity-log-list">
            {shown.map((entry) => (
              <LogLine key={entry.id} entry={entry} />
            ))}
          </ol>
        ))}
    </section>
  );
}

const WAIT_TICK_MS = 1000;

/** A page held back between attempts, counted down to the second while it lasts. */
function RetryWaitNotice() {
  const wait = useAppState((state) => (state.isProcessing ? state.retryWait : null));
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (!wait) return;
    setNow(Date.now());
    const timer = window.setInterval(() => setNow(Date.now()), WAIT_TICK_MS);
    return () => window.clearInterval(timer);
  }, [wait]);
  const line = retryWaitLine(wait, now);
  if (!line) return null;
  return (
    <p className="callout progress-wait" role="status">
      {line}
    </p>
  );
}

function LivePreview({ record }: { record: ResultRecord }) {
  return (
    <section className="card run-card live-preview">
      <h2 className="section-title">Live Preview - {record.fileName}</h2>
      <div className="live-preview-body">
        {record.thumbnail && <img className="live-preview-thumb" src={record.thumbnail} alt="" />}
        <pre className="live-preview-text">{record.transcription}</pre>
      </div>
    </section>
  );
}

/** A start the core refused: the reason where the progress would be, and the way back to the queue. */
function RunNotStarted({ reason }: { reason: string }) {
  return (
    <div className="card run-card results-card run-not-started" role="alert">
      <header className="results-head is-failed">
        <span className="results-mark" aria-hidden="true">
          {"\u2715"}
        </span>
        <div className="results-title">
          <h2>Transcription could not start</h2>
          <p className="callout is-error results-error">{reason}</p>
        </div>
      </header>
      <div className="results-actions">
        <button type="button" className="primary-button" onClick={() => appStore().getState().setView("queue")}>
          Back to Queue
        </button>
      </div>
    </div>
  );
}

export function ProcessingView() {
  const stats = useAppState((state) => state.processingStats);
  const cancelling = useAppState((state) => state.cancelProcessing);
  const results = useAppState((state) => state.results) as ResultRecord[];
  const percent = percentComplete(stats?.completed ?? 0, stats?.total ?? 0);
  const task = useAppState((state) => state.activeTask);
  const status = runStatusLine(task, cancelling);
  const latest = results.length > 0 ? results[results.length - 1] : null;
  const processing = useAppState((state) => state.isProcessing);
  const waiting = useAppState((state) => Object.keys(state.remoteProgress).length > 0);
  const startFailure = useAppState((state) => state.startFailure);
  if (!processing && startFailure) {
    return (
      <section className="run-screen processing-view" aria-label="Processing">
        <RunNotStarted reason={startFailure} />
        <ActivityLog />
      </section>
    );
  }
  // Once a batch is sent, the view shows the jobs waiting at the provider until they come back.
  if (!processing && waiting) {
    return (
      <section className="run-screen processing-view" aria-label="Processing">
        <WaitingJobs />
        <ActivityLog />
      </section>
    );
  }
  return (
    <section className="run-screen processing-view" aria-label="Processing">
      <div className="card run-card progress-card">
        <div className="progress-head">
          <span className="progress-label">Progress</span>
          <span className="progress-percent">{percent}%</span>
        </div>
        <div className="progress-track" role="progressbar" aria-valuenow={percent} aria-valuemin={0} aria-valuemax={100}>
          <div className="progress-fill" style={{ width: `${percent}%` }} />
        </div>
        {/* The counters are the core's run state; until its first report there are none to show. */}
        <dl className="progress-counters">
          {(stats ? processingCounters(stats) : []).map((counter) => (
            <div key={counter.label} className={`counter is-${counter.label.toLowerCase()}`}>
              <dd>{counter.value}</dd>
              <dt className="overline">{counter.label}</dt>
            </div>
          ))}
        </dl>
        {status && <p className={`progress-status${cancelling ? " is-cancelling" : ""}`}>{status}</p>}
        {!cancelling && <RetryWaitNotice />}
        <div className="progress-actions">
          <button type="button" className="danger-button" disabled={cancelling} onClick={() => void cancelRun()}>
            {cancelling ? "Cancelling..." : "Cancel Processing"}
          </button>
        </div>
      </div>
      {latest && <LivePreview record={latest} />}
      <ActivityLog />
    </section>
  );
}
