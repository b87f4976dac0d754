// Saves the window's queue for its session as it changes, so a reload, a crash or another window
// can bring it back. Only what changed travels: the documents whose record changed (the store
// makes a new object only for those) and the order when documents came or went. One save is in
// flight at a time; changes made meanwhile are gathered into the next one, so a run's per-page
// status updates of a 2,000-document queue never resend the whole list.

import type { AppStore, AppStoreState } from "../state/store";
import type { QueueFile } from "../state/types";

export interface QueueSaveHost {
  saveQueue(args: { order?: string[]; entries: QueueFile[] }): Promise<unknown>;
  saveSourceFolder(path: string | null): Promise<unknown>;
}

function sameOrder(a: readonly QueueFile[], b: readonly QueueFile[]): boolean {
  return a.length === b.length && a.every((file, index) => file.id === b[index].id);
}

export class QueuePersistence {
  private saved: readonly QueueFile[] = [];
  private savedFolder: string | null = null;
  /** The store's folder as last seen: only a change of it is the user's (a restore adopts first). */
  private seenFolder: string | null = null;
  private changedIds = new Set<string>();
  private orderChanged = false;
  private sending: Promise<void> | null = null;
  private folderSending: Promise<void> | null = null;
  private folderDirty = false;

  constructor(
    private readonly store: AppStore,
    private readonly host: QueueSaveHost,
  ) {}

  /** Saves after every change of the queue or its folder; returns the unsubscribe function. */
  start(): () => void {
    this.adopt(this.store.getState().files, this.store.getState().pendingSourceDirectory);
    this.seenFolder = this.savedFolder;
    return this.store.subscribe((state) => this.notice(state));
  }

  /** Takes a queue the core already saved (a restore) as saved, without sending it back. */
  adopt(files: readonly QueueFile[], folder: string | null): void {
    this.saved = files;
    this.savedFolder = folder;
    this.changedIds.clear();
    this.orderChanged = false;
    this.folderDirty = false;
  }

  /** Resolves when every change so far has been sent (tests and the start-up wait on it). */
  async settled(): Promise<void> {
    while (this.sending || this.folderSending) await (this.sending ?? this.folderSending);
  }

  private notice(state: AppStoreState): void {
    if (state.files !== this.saved) this.noteFiles(state.files);
    const folder = state.pendingSourceDirectory;
    if (folder === this.seenFolder) return;
    this.seenFolder = folder;
    if (folder !== this.savedFolder) {
      this.savedFolder = folder;
      this.folderDirty = true;
      this.folderSending ??= this.sendFolder();
    }
  }

  private noteFiles(files: readonly QueueFile[]): void {
    if (sameOrder(this.saved, files)) {
      files.forEach((file, index) => file !== this.saved[index] && this.changedIds.add(file.id));
    } else {
      const before = new Map(this.saved.map((file) => [file.id, file]));
      for (const file of files) if (before.get(file.id) !== file) this.changedIds.add(file.id);
      this.orderChanged = true;
    }
    this.saved = files;
    this.sending ??= this.sendFiles();
  }

  private async sendFiles(): Promise<void> {
    while (this.changedIds.size > 0 || this.orderChanged) {
      const files = this.saved;
      const entries = files.filter((file) => this.changedIds.has(file.id));
      const order = this.orderChanged ? files.map((file) => file.id) : undefined;
      this.changedIds.clear();
      this.orderChanged = false;
      try {
        await this.host.saveQueue(order ? { order, entries } : { entries });
      } catch (error) {
        console.error("Failed to persist queue:", error);
        // What the core holds is unknown now: the next change sends the whole queue.
        for (const file of files) this.changedIds.add(file.id);
        this.orderChanged = true;
        break;
      }
    }
    this.sending = null;
  }

  private async sendFolder(): Promise<void> {
    while (this.folderDirty) {
      this.folderDirty = false;
      try {
        await this.host.saveSourceFolder(this.savedFolder);
      } catch (error) {
        console.error("Failed to persist queue:", error);
      }
    }
    this.folderSending = null;
  }
}
