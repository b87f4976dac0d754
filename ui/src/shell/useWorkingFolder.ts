import { useCallback, useEffect, useState } from "react";

import { invoke } from "../bootstrap/bridge";
import type { WorkingFolderReply } from "../bootstrap/commands";
import { startUpOnce } from "../restore/windowRestore";
import { appStore } from "../state/store";

export interface WorkingFolderState {
  /** True until the remembered folder has been looked up. */
  restoring: boolean;
  folder: WorkingFolderReply | null;
  /** Opens the folder picker; resolves to the chosen folder, or null when the user cancelled. */
  choose: () => Promise<WorkingFolderReply | null>;
}

function remember(folder: WorkingFolderReply | null): void {
  appStore().getState().setWorkingDirectory(folder?.path ?? null, folder?.name ?? null);
}

/**
 * The working folder shared by every window: restored at start, chosen with the host's picker,
 * and kept in the window's store for the screens.
 */
export function useWorkingFolder(): WorkingFolderState {
  const [restoring, setRestoring] = useState(true);
  const [folder, setFolder] = useState<WorkingFolderReply | null>(null);

  useEffect(() => {
    let live = true;
    // The window's start-up sequence reopens the folder, the queue and the view; it runs once.
    startUpOnce()
      .then((restored) => {
        if (live) setFolder(restored);
      })
      .catch((error: Error) => console.error("[Quillmark] Error restoring the working folder:", error.message))
      .finally(() => live && setRestoring(false));
    return () => {
      live = false;
    };
  }, []);

  const choose = useCallback(async () => {
    const path = await invoke("pick_folder", { title: "Choose a Working Folder" });
    if (path === null) return null;
    const chosen = await invoke("working_folder_select", { path });
    setFolder(chosen);
    remember(chosen);
    return chosen;
  }, []);

  return { restoring, folder, choose };
}
