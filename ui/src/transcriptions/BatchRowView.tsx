// One saved batch: its selection box, status, name (opens the editor) with its badge, the line
// of dates, counts and cost, the provider's progress for a batch job, and its buttons.

import { useState, type MouseEvent } from "react";

import { checkJobsNow } from "../processing/jobsEvents";
import { resumeBatchFromDisk, resumeRunInWindow } from "../processing/runActions";
import { appStore, useAppState } from "../state/store";
import { StatusIcon } from "./StatusIcon";
import { deleteOne, openBatch, openExport, renameBatch, stopJob } from "./transcriptionsActions";
import { rowInfoLine, rowProgressLine } from "./transcriptionsRules";
import type { BatchRow, RowAction } from "./types";

export interface BatchRowProps {
  row: BatchRow;
  selected: boolean;
  onToggle: (shift: boolean) => void;
  /** Reads the list again after a change. */
  reload: () => void;
}

function RenameField({ row, done }: { row: BatchRow; done: (renamed: boolean) => void }) {
  const [name, setName] = useState(row.name);
  const save = async () => {
    const wanted = name.trim();
    if (!wanted) return;
    done(await renameBatch(row, wanted));
  };
  return (
    <span className="batch-rename">
      <input
        className="input"
        value={name}
        aria-label="Batch name"
        autoFocus
        onFocus={(event) => event.currentTarget.select()}
        onChange={(event) => setName(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Enter") void save();
          if (event.key === "Escape") done(false);
        }}
      />
      <button type="button" className="primary-button is-small" disabled={!name.trim()} onClick={() => void save()}>
        Save
      </button>
      <button type="button" className="text-button is-small" onClick={() => done(false)}>
        Cancel
      </button>
    </span>
  );
}

function useRowButtons(row: BatchRow, reload: () => void, startRename: () => void) {
  const [resuming, setResuming] = useState(false);
  const resumeFromDisk = async () => {
    setResuming(true);
    await resumeBatchFromDisk(row.id, row.name);
    setResuming(false);
    reload();
  };
  const buttons: Record<RowAction, { label: string; title: string; run: () => void; kind?: string }> = {
    "view-progress": { label: "View Progress", title: "View processing progress", run: () => appStore().getState().setView("processing") },
    "resume-task": {
      label: "Resume",
      title: "Resume processing and view progress",
      run: () => {
        const live = appStore().getState().isProcessing;
        if (!live) return void resumeFromDisk();
        void resumeRunInWindow();
        appStore().getState().setView("processing");
      },
    },
    "retry-failed": { label: "Retry failed", title: "Transcribe the failed files again now", run: () => void resumeFromDisk() },
    resume: { label: "Resume", title: "Resume processing", run: () => void resumeFromDisk() },
    "check-now": { label: "Check now", title: "Ask the provider for progress now and save any finished pages", run: () => void checkJobsNow() },
    "stop-job": { label: "Stop job", title: "Stop the batch job at the provider", run: () => void stopJob(row) },
    export: { label: "Export", title: "Export transcriptions", run: () => void openExport(row) },
    rename: { label: "Rename", title: "Rename this batch", run: startRename },
    delete: {
      label: "Delete",
      title: "Delete this batch",
      kind: "danger-button",
      run: () => void deleteOne(row).then((asked) => asked && reload()),
    },
  };
  return { buttons, resuming };
}

export function BatchRowView({ row, selected, onToggle, reload }: BatchRowProps) {
  const progress = useAppState((state) => state.remoteProgress[row.id]);
  const [renaming, setRenaming] = useState(false);
  const { buttons, resuming } = useRowButtons(row, reload, () => setRenaming(true));
  const progressLine = rowProgressLine(row, progress);
  return (
    <li className={`batch-row${selected ? " is-selected" : ""}`} data-batch-id={row.id}>
      <input
        type="checkbox"
        className="batch-row-check"
        checked={selected}
        title="Shift-click to select a range"
        aria-label={`Select ${row.name}`}
        onChange={() => undefined}
        onClick={(event: MouseEvent<HTMLInputElement>) => onToggle(event.shiftKey)}
      />
      <StatusIcon status={row.status} />
      <div className="batch-row-main">
        <div className="batch-row-title">
          {renaming ? (
            <RenameField
              row={row}
              done={(renamed) => {
                setRenaming(false);
                if (renamed) reload();
              }}
            />
          ) : (
            <button type="button" className="name-button batch-row-name" onClick={() => void openBatch(row)}>
              {row.name}
            </button>
          )}
          <span className={`badge${row.status === "error" ? " is-warning" : row.status === "completed" ? " is-tint" : ""}`}>{row.badge}</span>
        </div>
        <p className="batch-row-info">{rowInfoLine(row)}</p>
        {progressLine && <p className={`batch-row-progress${progress?.error ? " is-error" : ""}`}>{progressLine}</p>}
      </div>
      <div className="batch-row-actions">
        {row.actions.map((action) => {
          const button = buttons[action];
          const busy = resuming && (action === "resume" || action === "retry-failed" || action === "resume-task");
          return (
            <button
              key={action}
              type="button"
              className={`${button.kind ?? "secondary-button"} is-small`}
              title={button.title}
              disabled={busy}
              onClick={button.run}
            >
              {busy ? <span className="spinner is-small" aria-label="Resuming" /> : button.label}
            </button>
          );
        })}
      </div>
    </li>
  );
}
