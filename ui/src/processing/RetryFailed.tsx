// "Retry failed" for a run that failed: resumes the batch from disk. When it cannot, the user
// may choose the source folder again.

import { useState } from "react";

import { appStore, useAppState } from "../state/store";
import {
  RETRY_ERROR_TEXT,
  RETRY_FALSE_TEXT,
  SOURCE_PICK_FAILED_TEXT,
  retryState,
} from "./resultsRules";
import { errorText, runCommands } from "./runCommands";
import { chooseSourceFolder, type SourceFolderState } from "./useSourceFolder";

export function RetryFailed({ batchId, runFailed, source }: { batchId: string; runFailed: boolean; source: SourceFolderState }) {
  const runAlive = useAppState((state) => state.isProcessing);
  const taskShown = useAppState((state) => state.activeTask !== null);
  const [retrying, setRetrying] = useState(false);
  const [message, setMessage] = useState<string | null>(null);
  const state = retryState({ runFailed, sourceKnown: source.folder !== null, retrying, runAlive, taskShown });
  if (!state.shown) return null;

  const retry = async () => {
    setRetrying(true);
    setMessage(null);
    try {
      if (!(await runCommands.resumeBatch(batchId))) setMessage(RETRY_FALSE_TEXT);
    } catch (error) {
      appStore().getState().addLog({ level: "error", message: `Failed to retry: ${errorText(error)}` });
      setMessage(RETRY_ERROR_TEXT);
    } finally {
      setRetrying(false);
    }
  };

  const selectSource = async () => {
    try {
      const chosen = await chooseSourceFolder(batchId);
      if (chosen) {
        source.setFolder(chosen);
        setMessage(null);
      }
    } catch {
      setMessage(SOURCE_PICK_FAILED_TEXT);
    }
  };

  return (
    <div className="retry-failed">
      <button type="button" className="primary-button" disabled={state.disabled} title={state.tooltip} onClick={() => void retry()}>
        {state.label}
      </button>
      {message && (
        <p className="callout retry-message" role="alert">
          {message}{" "}
          <button type="button" className="link-button" onClick={() => void selectSource()}>
            Select source folder
          </button>
        </p>
      )}
    </div>
  );
}
