// The bar along the bottom of every screen while this window has a batch running or paused:
// name, counts, a bar, the current file, pause/play and cancel. Its height is kept free at the
// bottom of the page so it never covers a screen. It also holds the window's close while the
// task is processing. With no task of its own, it shows the batches waiting at the provider.

import { useEffect, useState } from "react";

import { appStore, useAppState } from "../state/store";
import type { ActiveTask } from "../state/types";
import {
  percentComplete,
  playAction,
  playTooltip,
  runStatusLine,
  shouldHoldClose,
  taskBarCounts,
} from "./progressRules";
import { cancelRun, pauseRun, resumeBatchFromDisk, resumeRunInWindow } from "./runActions";
import { WaitingJobsBar } from "./WaitingJobsBar";
import "./processing.css";

/** The host asks the page with a cancellable "beforeunload" before it closes the window. */
function useCloseGuard(): void {
  useEffect(() => {
    const hold = (event: BeforeUnloadEvent) => {
      if (!shouldHoldClose(appStore().getState().activeTask)) return;
      event.preventDefault();
      event.returnValue = "You have an active transcription in progress. If you close this tab, processing will stop. Are you sure you want to leave?";
    };
    window.addEventListener("beforeunload", hold);
    return () => window.removeEventListener("beforeunload", hold);
  }, []);
}

function PlayButton({ task, cancelling, runAlive }: { task: ActiveTask; cancelling: boolean; runAlive: boolean }) {
  const [starting, setStarting] = useState(false);
  const action = playAction(task, runAlive);
  const press = async () => {
    if (action === "pause") return pauseRun();
    if (action === "resume") return resumeRunInWindow();
    setStarting(true);
    try {
      await resumeBatchFromDisk(task.batchId, task.batchName);
    } finally {
      setStarting(false);
    }
  };
  const tooltip = playTooltip(task, cancelling);
  return (
    <button
      type="button"
      className="icon-button is-outlined is-round task-bar-button"
      title={tooltip}
      aria-label={tooltip}
      disabled={cancelling || starting}
      onClick={() => void press()}
    >
      {starting ? <span className="spinner is-small task-bar-spinner" aria-hidden="true" /> : action === "pause" ? <PauseIcon /> : <PlayIcon />}
    </button>
  );
}

const PauseIcon = () => (
  <svg viewBox="0 0 16 16" width="14" height="14" aria-hidden="true">
    <rect x="3" y="2" width="3.5" height="12" rx="1" fill="currentColor" />
    <rect x="9.5" y="2" width="3.5" height="12" rx="1" fill="currentColor" />
  </svg>
);

const PlayIcon = () => (
  <svg viewBox="0 0 16 16" width="14" height="14" aria-hidden="true">
    <path d="M4 2.5v11a.8.8 0 0 0 1.2.7l9-5.5a.8.8 0 0 0 0-1.4l-9-5.5A.8.8 0 0 0 4 2.5z" fill="currentColor" />
  </svg>
);

const StopIcon = () => (
  <svg viewBox="0 0 16 16" width="14" height="14" aria-hidden="true">
    <path d="M4 4l8 8M12 4l-8 8" stroke="currentColor" strokeWidth="2" strokeLinecap="round" />
  </svg>
);

export function TaskBar() {
  useCloseGuard();
  const task = useAppState((state) => state.activeTask);
  const cancelling = useAppState((state) => state.cancelProcessing);
  const runAlive = useAppState((state) => state.isProcessing);
  if (!task) return <WaitingJobsBar />;
  const line = runStatusLine(task, cancelling);
  const percent = percentComplete(task.progress.completed, task.progress.total);
  return (
    <>
      <div className="task-bar-space" />
      <aside className={`task-bar is-${task.status}`} aria-label="Batch in progress">
        <button type="button" className="task-bar-text" title="Show progress" onClick={() => appStore().getState().setView("processing")}>
          <span className="task-bar-title">
            <span className="task-bar-name">{task.batchName}</span>
            <span className="task-bar-counts">{taskBarCounts(task)}</span>
          </span>
          {line && <span className="task-bar-line">{line}</span>}
        </button>
        <div className="task-bar-progress" aria-hidden="true">
          <div className="task-bar-fill" style={{ width: `${percent}%` }} />
        </div>
        <PlayButton task={task} cancelling={cancelling} runAlive={runAlive} />
        <button
          type="button"
          className="icon-button is-outlined is-round task-bar-button is-cancel"
          title={cancelling ? "Cancelling..." : "Cancel"}
          aria-label={cancelling ? "Cancelling..." : "Cancel"}
          disabled={cancelling}
          onClick={() => void cancelRun()}
        >
          <StopIcon />
        </button>
      </aside>
    </>
  );
}
