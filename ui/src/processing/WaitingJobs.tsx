// The batches waiting at the provider, as the app's last check found them: each with how far the
// provider is (or why it cannot be collected), and "Check now".

import { providerShortLabel } from "../state/providers";
import { useAppState } from "../state/store";
import { CheckNowButton } from "./CheckNowButton";
import { remoteProgressLine } from "./jobsEvents";

export function WaitingJobs() {
  const waiting = useAppState((state) => Object.values(state.remoteProgress));
  if (waiting.length === 0) return null;
  return (
    <section className="card run-card waiting-jobs" aria-label="Batch jobs waiting">
      <h2 className="section-title">Waiting at the provider</h2>
      <ul className="waiting-jobs-list">
        {waiting.map((progress) => (
          <li key={progress.batchId} className="waiting-job">
            <span className="waiting-job-name">{progress.batchName}</span>
            <span className="badge">waiting at {providerShortLabel(progress.provider)}</span>
            <span className={`waiting-job-line${progress.error ? " is-error" : ""}`}>{remoteProgressLine(progress)}</span>
          </li>
        ))}
      </ul>
      <div className="progress-actions">
        <CheckNowButton className="secondary-button" />
      </div>
    </section>
  );
}
