// The host commands the run screens call, in one place: the run's controls, the batch's source
// folder, renaming and exports. Each returns what the screens need and throws the host's error.

import { invoke } from "../bootstrap/bridge";
import type { ExportFormatId, WorkingFolderReply } from "../bootstrap/commands";

/** A folder the host may read, with the name the screens show. */
export type SourceFolder = WorkingFolderReply;

export const runCommands = {
  pause: () => invoke("run_pause", {}),
  resume: () => invoke("run_resume", {}),
  /** The live run; with none, the paused task of that batch left from an earlier session. */
  cancel: (batchId?: string, batchName?: string) => invoke("run_cancel", { batchId, batchName }),
  resumeBatch: (batchId: string) => invoke("run_resume_batch", { batchId }),
  rename: (batchId: string, name: string) => invoke("batch_rename", { batchId, name }),
  sourceFolder: (batchId: string, checkPermission: boolean) => invoke("batch_source_folder", { batchId, checkPermission }),
  requestSourcePermission: (batchId: string) => invoke("batch_source_permission", { batchId }),
  rememberSourceFolder: (batchId: string, path: string) => invoke("batch_remember_source_folder", { batchId, path }),
  pickFolder: (title: string) => invoke("pick_folder", { title }),
  exportBatch: (batchId: string, format: ExportFormatId, versions: boolean) => invoke("export_batch", { batchId, format, versions }),
};

/**
 * A question before an action, answered in the host's native dialog; resolves true only when
 * the user accepts.
 */
export async function askConfirmation(question: string): Promise<boolean> {
  return window.confirm(question);
}

export function errorText(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}
