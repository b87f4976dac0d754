// The task bar while this window runs nothing but batches wait at the provider: how many, how
// far the first one is, a way to My Transcriptions (where each can be checked or stopped) and
// "Check now". Its height is kept free at the bottom like the task bar's.

import { remoteBatchesTooltip } from "../shell/views";
import { appStore, useAppState } from "../state/store";
import { CheckNowButton } from "./CheckNowButton";
import { remoteProgressLine } from "./jobsEvents";

export function WaitingJobsBar() {
  const waiting = useAppState((state) => Object.values(state.remoteProgress));
  if (waiting.length === 0) return null;
  const first = waiting[0];
  return (
    <>
      <div className="task-bar-space" />
      <aside className="task-bar is-waiting" aria-label="Batch jobs waiting">
        <button type="button" className="task-bar-text" title="Open My Transcriptions" onClick={() => appStore().getState().setView("batches")}>
          <span className="task-bar-title">
            <span className="task-bar-name">{remoteBatchesTooltip(waiting.length)}</span>
          </span>
          <span className="task-bar-line">
            {first.batchName}: {remoteProgressLine(first)}
          </span>
        </button>
        <CheckNowButton className="secondary-button is-small" />
      </aside>
    </>
  );
}
