// Shown on the New screen while no working folder is set (for example after it was disconnected
// in Settings): the way to choose one without leaving the screen.

import { useState } from "react";

import { appStore } from "../state/store";

export interface WorkingFolderBannerProps {
  /** Opens the picker; resolves to the chosen folder, or null when the user cancelled. */
  choose: () => Promise<{ name: string } | null>;
}

export function WorkingFolderBanner({ choose }: WorkingFolderBannerProps) {
  const [selecting, setSelecting] = useState(false);
  const onSelect = async () => {
    setSelecting(true);
    const log = appStore().getState().addLog;
    try {
      const folder = await choose();
      if (folder) log({ level: "success", message: `Working directory set to ${folder.name}` });
    } catch (error) {
      log({ level: "error", message: `Failed to select directory: ${(error as Error)?.message ?? String(error)}` });
    } finally {
      setSelecting(false);
    }
  };
  return (
    <section className="folder-banner" role="status">
      <div className="folder-banner-text">
        <strong>Working Directory Not Set</strong>
        <span>Select a folder to save your transcriptions</span>
      </div>
      <button type="button" className="primary-button" disabled={selecting} onClick={onSelect}>
        Select Folder
      </button>
    </section>
  );
}
