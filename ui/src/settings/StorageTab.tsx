// The Storage tab: the working folder (choose, change, disconnect) and what its batches take,
// with the deletion of completed batches by age.

import { useState } from "react";

import { invoke } from "../bootstrap/bridge";
import { appStore, useAppState } from "../state/store";
import type { LogLevel } from "../state/types";
import { Section } from "./controls";
import { useStorageUsage, type StorageUsageState } from "./useStorageUsage";

const log = (level: LogLevel, message: string) => appStore().getState().addLog({ level, message });
const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

async function chooseFolder(reload: () => void) {
  try {
    const path = await invoke("pick_folder", { title: "Choose a Working Folder" });
    if (path === null) return;
    const chosen = await invoke("working_folder_select", { path });
    appStore().getState().setWorkingDirectory(chosen.path, chosen.name);
    log("success", `Working directory changed to ${chosen.name}`);
    reload();
  } catch (error) {
    log("error", `Failed to change directory: ${messageOf(error)}`);
  }
}

async function disconnectFolder() {
  if (!window.confirm("Disconnect working directory? You will need to select a new one to save batches.")) return;
  try {
    await invoke("working_folder_disconnect", {});
    appStore().getState().setWorkingDirectory(null);
    log("info", "Working directory disconnected");
  } catch (error) {
    log("error", `Failed to change directory: ${messageOf(error)}`);
  }
}

const CLEARINGS = [
  {
    label: "Clear older than 30 days",
    days: 30,
    question: "Delete all completed batches older than 30 days? This cannot be undone.",
    done: (n: number) => `Deleted ${n} old batches`,
    failed: "Failed to clear old batches",
  },
  {
    label: "Clear all",
    days: 0,
    question: "Delete ALL batches? This will permanently remove all your transcriptions and cannot be undone.",
    done: (n: number) => `Deleted ${n} batches`,
    failed: "Failed to clear batches",
  },
];

function UsageBlock({ usage, loading, reload }: StorageUsageState) {
  const [clearing, setClearing] = useState(false);
  const clear = async (clearing: (typeof CLEARINGS)[number]) => {
    if (!window.confirm(clearing.question)) return;
    setClearing(true);
    try {
      const { deleted } = await invoke("batches_clean", { olderThanDays: clearing.days });
      log("success", clearing.done(deleted));
    } catch (error) {
      log("error", `${clearing.failed}: ${messageOf(error)}`);
    } finally {
      setClearing(false);
      reload();
    }
  };
  return (
    <>
      <Section title="Storage Usage">
        {loading && !usage ? (
          <div className="spinner" role="progressbar" aria-label="Loading storage usage" />
        ) : usage ? (
          <dl className="settings-usage">
            <div>
              <dt>Total batches</dt>
              <dd>{usage.totalBatches}</dd>
            </div>
            <div>
              <dt>Total size</dt>
              <dd>{usage.totalSizeText}</dd>
            </div>
          </dl>
        ) : (
          <p className="settings-muted">No usage data</p>
        )}
      </Section>
      {usage && usage.totalBatches > 0 && (
        <Section title="Clear Storage">
          <div className="settings-inline">
            {CLEARINGS.map((entry) => (
              <button key={entry.label} type="button" className="danger-button settings-danger" disabled={clearing} onClick={() => void clear(entry)}>
                {entry.label}
              </button>
            ))}
          </div>
        </Section>
      )}
    </>
  );
}

export function StorageTab() {
  const name = useAppState((state) => state.workingDirectoryName);
  const hasFolder = useAppState((state) => state.hasWorkingDirectory);
  const usage = useStorageUsage(hasFolder);
  const help = (
    <button
      type="button"
      className="icon-button is-outlined is-round settings-icon settings-help"
      title="What the working directory is for"
      aria-label="What the working directory is for"
      onClick={() => appStore().getState().openHelp("settings", "storage")}
    >
      ?
    </button>
  );
  return (
    <div className="settings-storage">
      <Section title="Working Directory" aside={help}>
        <div className="settings-inline settings-folder">
          <span className={`settings-folder-name${hasFolder ? "" : " is-empty"}`}>{hasFolder ? name : "Not selected"}</span>
          <button type="button" className="secondary-button" onClick={() => void chooseFolder(usage.reload)}>
            {hasFolder ? "Change Folder" : "Select Folder"}
          </button>
          {hasFolder && (
            <button type="button" className="text-button" onClick={() => void disconnectFolder()}>
              Disconnect
            </button>
          )}
        </div>
      </Section>
      {hasFolder && <UsageBlock {...usage} />}
    </div>
  );
}
