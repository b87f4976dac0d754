// The live run's panel: how far it got, what it spent against its budget, and its end.

import { useEffect, useState } from "react";

import { providerLabel } from "../../state/providers";
import * as rules from "./batchCleanupRules";
import type { LiveRunState } from "./types";

function Bar({ fraction, over }: { fraction: number; over?: boolean }) {
  return (
    <div className={`library-bar${over ? " is-over" : ""}`}>
      <div className="library-bar-fill" style={{ width: `${Math.min(100, Math.max(0, fraction * 100))}%` }} />
    </div>
  );
}

export function LiveRunPanel({ run, onCancel, onDone }: { run: LiveRunState; onCancel: () => void; onDone: () => void }) {
  const [now, setNow] = useState(Date.now());
  const running = run.status === "running";
  useEffect(() => {
    if (!running) return;
    const timer = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(timer);
  }, [running]);
  const started = Date.parse(run.startedAt);
  const elapsed = Number.isFinite(started) ? Math.max(0, now - started) : 0;
  const p = run.progress;
  const problem = rules.liveProblemLine(run);
  const current = rules.liveCurrentLine(run);
  return (
    <div className="cleanup-panel" aria-live="polite">
      <h4 className="cleanup-headline">{rules.liveHeadline(run)}</h4>
      <p className="library-muted">{rules.liveModelLine(run, providerLabel(run.provider))}</p>
      <div className="cleanup-meter">
        <span className="field-label">Pages</span>
        <span className="cleanup-figures">{rules.livePagesLine(run, elapsed)}</span>
        <Bar fraction={p.pagesTotal > 0 ? p.pagesProcessed / p.pagesTotal : 0} />
      </div>
      <div className="cleanup-meter">
        <span className="field-label">Spend</span>
        <span className="cleanup-figures">{rules.liveSpendLine(run)}</span>
        <Bar fraction={run.budgetUsd > 0 ? p.accumulatedCostUsd / run.budgetUsd : 0} over={p.accumulatedCostUsd >= run.budgetUsd} />
      </div>
      {current && <p className="cleanup-current">{current}</p>}
      {problem && <p className="callout is-error">{problem}</p>}
      <div className="library-dialog-buttons">
        {running ? (
          <button type="button" className="secondary-button" onClick={onCancel}>
            Cancel run
          </button>
        ) : (
          <button type="button" className="primary-button" onClick={onDone}>
            Done
          </button>
        )}
      </div>
    </div>
  );
}

export function SendingPanel({ provider, prepared, total, onStop }: { provider: string; prepared: number; total: number; onStop: () => void }) {
  return (
    <div className="cleanup-panel" aria-live="polite">
      <h4 className="cleanup-headline">Sending to {provider}…</h4>
      <p className="library-muted">
        Preparing and uploading pages. Results come back later and are saved automatically. You can close this window:
        sending carries on and shows at the top of the Library. Keep this tab open until every page is sent.
      </p>
      <div className="cleanup-meter">
        <span className="field-label">Pages prepared</span>
        <span className="cleanup-figures">
          {prepared} / {total}
        </span>
        <Bar fraction={total > 0 ? prepared / total : 0} />
      </div>
      <div className="library-dialog-buttons">
        <button type="button" className="secondary-button" onClick={onStop}>
          Stop sending
        </button>
      </div>
    </div>
  );
}
