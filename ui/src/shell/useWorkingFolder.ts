import { useCallback, useEffect, useState } from "react";

import { invoke } from "../bootstrap/bridge";
import type { WorkingFolderReply } from "../bootstrap/commands";

export interface WorkingFolderState {
  /** True until the remembered folder has been looked up. */
  restoring: boolean;
  folder: WorkingFolderReply | null;
  /** Opens the folder picker; resolves to the chosen folder, or null when the user cancelled. */
  choose: () => Promise<WorkingFolderReply | null>;
}

/** The working folder shared by every window: restored at start, chosen with the host's picker. */
export function useWorkingFolder(): WorkingFolderState {
  const [restoring, setRestoring] = useState(true);
  const [folder, setFolder] = useState<WorkingFolderReply | null>(null);

  useEffect(() => {
    let live = true;
    invoke("working_folder_restore", {})
      .then((restored) => live && setFolder(restored))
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
    return chosen;
  }, []);

  return { restoring, folder, choose };
}
