// The host commands the run screens call, in one place: the run's controls, the batch's source
// folder, renaming and exports. Each returns what the screens need and throws the host's error.

import { invoke } from "../bootstrap/bridge";
import type { CommandArgs, CommandName, CommandReply } from "../bootstrap/commands";
import type { ExportFormatId } from "./exportRules";

/** A folder the host may read, with the name the screens show. */
export interface SourceFolder {
  path: string;
  name: string;
}

// The run and export commands register themselves in commands.ts as they land; until a name is
// there, the call goes through the untyped door and fails with the host's own "unknown command".
function call<T>(command: string, args: Record<string, unknown>): Promise<T> {
  return invoke(command as CommandName, args as CommandArgs<CommandName>) as Promise<T>;
}

/** What an export answers: the saved file (none when PAGE XML left every page out) and a message. */
export interface ExportReply {
  saved: { name: string; path: string } | null;
  leftOut: string[];
  message: string | null;
}

export const runCommands = {
  pause: () => call<null>("run_pause", {}),
  resume: () => call<null>("run_resume", {}),
  cancel: () => call<null>("run_cancel", {}),
  resumeBatch: (batchId: string) => call<boolean>("run_resume_batch", { batchId }),
  rename: (batchId: string, name: string): Promise<CommandReply<"batch_rename">> => invoke("batch_rename", { batchId, name }),
  sourceFolder: (batchId: string, checkPermission: boolean) =>
    call<SourceFolder | null>("batch_source_folder", { batchId, checkPermission }),
  requestSourcePermission: (batchId: string) => call<SourceFolder | null>("batch_source_permission", { batchId }),
  rememberSourceFolder: (batchId: string, path: string) =>
    call<SourceFolder>("batch_remember_source_folder", { batchId, path }),
  pickFolder: (title: string) => invoke("pick_folder", { title }),
  exportBatch: (batchId: string, format: ExportFormatId, versions: boolean) =>
    call<ExportReply>("export_batch", { batchId, format, versions }),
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
