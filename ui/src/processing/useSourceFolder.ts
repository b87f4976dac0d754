// The batch's source folder as the results screen knows it, and the locate step that asks for
// access or lets the user choose the folder again. A failed run takes the remembered folder
// without checking access, so "Retry failed" can ask for it; otherwise only a folder that can
// already be read counts.

import { useCallback, useEffect, useState } from "react";

import { appStore } from "../state/store";
import { errorText, runCommands, type SourceFolder } from "./runCommands";

export const PICK_SOURCE_TITLE = "Choose the folder with this batch's original files";

function log(level: "success" | "error", message: string): void {
  appStore().getState().addLog({ level, message });
}

/** Picks a folder and remembers it for the batch; null when the user cancels. Throws on failure. */
export async function chooseSourceFolder(batchId: string): Promise<SourceFolder | null> {
  const path = await runCommands.pickFolder(PICK_SOURCE_TITLE);
  if (!path) return null;
  const folder = await runCommands.rememberSourceFolder(batchId, path);
  log("success", `Source folder set: ${folder.name}`);
  return folder;
}

export interface SourceFolderState {
  folder: SourceFolder | null;
  setFolder: (folder: SourceFolder | null) => void;
  /** Access to the remembered folder, else the folder picker. Null when none was had. */
  locate: () => Promise<SourceFolder | null>;
}

export function useSourceFolder(batchId: string | undefined, runFailed: boolean): SourceFolderState {
  const [folder, setFolder] = useState<SourceFolder | null>(null);
  useEffect(() => {
    setFolder(null);
    if (!batchId) return;
    let current = true;
    runCommands
      .sourceFolder(batchId, !runFailed)
      .then((found) => current && setFolder(found))
      .catch(() => current && setFolder(null));
    return () => {
      current = false;
    };
  }, [batchId, runFailed]);

  const locate = useCallback(async () => {
    if (!batchId) return null;
    try {
      const granted = await runCommands.requestSourcePermission(batchId);
      if (granted) {
        log("success", "Source folder access granted");
        setFolder(granted);
        return granted;
      }
      const chosen = await chooseSourceFolder(batchId);
      if (chosen) setFolder(chosen);
      return chosen;
    } catch (error) {
      log("error", `Failed to access source folder: ${errorText(error)}`);
      return null;
    }
  }, [batchId]);

  return { folder, setFolder, locate };
}
