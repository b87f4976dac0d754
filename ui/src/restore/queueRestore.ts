// Putting a restored queue into the window, and the restore card's choices. The core finds the
// documents again and moves the queue to this window's session in one step; this module logs
// what happened with the texts the user knows and fills the store. No React here.

import type { CommandArgs, CommandName, CommandReply, RestoredQueue } from "../bootstrap/commands";
import type { AppStoreState } from "../state/store";
import type { QueueFile, RestoreOffer } from "../state/types";

export interface RestoreHost {
  invoke<C extends CommandName>(command: C, args: CommandArgs<C>): Promise<CommandReply<C>>;
  state(): AppStoreState;
  /** The queue the core saved for this window: the persistence takes it as saved. */
  adopt(files: QueueFile[], folder: string | null): void;
  /** The editor's remembered page index. */
  setFileIndex(index: number): void;
}

export const ALREADY_RESTORED = "Those files were already restored in another tab";
export const NO_FOLDER_ACCESS = "Folder access was not granted, files were left alone";

function plural(count: number, word: string): string {
  return `${count} ${word}${count === 1 ? "" : "s"}`;
}

export function restoreCardTitle(offer: RestoreOffer): string {
  return `${plural(offer.count, "file")} ${offer.reason === "permission" ? "from your last session" : "from a previous session"}`;
}

export function restoreCardText(offer: RestoreOffer): string {
  // The desktop app reopens a folder itself; the click is the user's consent to read it again.
  if (offer.reason === "permission") return "Your queue is still saved. Quillmark needs one click to reopen the source folder.";
  return `${offer.sourceName ? `From folder ${offer.sourceName}. ` : ""}Restore them here or discard them.`;
}

/** Fills the window with a restored queue and logs what came back. */
export function applyRestoredQueue(host: RestoreHost, restored: RestoredQueue): void {
  const state = host.state();
  if (restored.takenElsewhere) {
    state.setPendingQueueRestore(null);
    state.addLog({ level: "info", message: ALREADY_RESTORED });
    return;
  }
  const found = restored.files.length;
  if (found > 0) {
    host.adopt(restored.files, restored.sourceFolder);
    state.setFiles(restored.files);
    state.setPendingSourceDirectory(restored.sourceFolder);
    state.setNeedsSourcePrompt(false);
    const message =
      restored.withEdits > 0
        ? `Restored ${found} files (${restored.withEdits} with edits)`
        : `Restored ${found} files from previous session`;
    state.addLog({ level: "success", message });
  }
  if (restored.missing.length > 0) {
    state.addLog({ level: "warning", message: `${restored.missing.length} file(s) could not be restored (moved or deleted)` });
  }
  state.setPendingQueueRestore(null);
}

/** "Restore files": reads the offered queue's folder again and brings its documents here. */
export async function restoreOffer(host: RestoreHost, offer: RestoreOffer): Promise<void> {
  try {
    const restored = await host.invoke("queue_restore_offered", { sid: offer.sid });
    if (!restored) {
      host.state().addLog({ level: "warning", message: NO_FOLDER_ACCESS });
      return;
    }
    applyRestoredQueue(host, restored);
  } catch (error) {
    host.state().addLog({ level: "error", message: `Could not restore files: ${error instanceof Error ? error.message : String(error)}` });
  }
}

/** "Discard them": the offered queue is deleted. */
export async function discardOffer(host: RestoreHost, offer: RestoreOffer): Promise<void> {
  const state = host.state();
  state.setPendingQueueRestore(null);
  try {
    await host.invoke("queue_discard", { sid: offer.sid });
  } catch (error) {
    console.error("[Quillmark] the queue could not be discarded:", error);
    return;
  }
  const message =
    offer.reason === "orphan" ? "Discarded the files from a previous session" : "Discarded the files from your last session";
  state.addLog({ level: "info", message });
}
