// Bringing documents into the queue: picked files, a picked or dropped folder, a drop. The
// host turns paths into queue records (kind, thumbnail, size); this module logs what happened
// and stores the records. No React here, so the rules are tested with a fake host.

import type { CommandArgs, CommandName, CommandReply } from "../bootstrap/commands";
import type { AppStoreState } from "../state/store";
import { dropAction, type DropPayload } from "./dropRules";

export interface IntakeHost {
  invoke<C extends CommandName>(command: C, args: CommandArgs<C>): Promise<CommandReply<C>>;
  state(): AppStoreState;
}

const NO_SUPPORTED_FILES = "No supported files found in folder (JPG, PNG, PDF)";

function messageOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** Picked or dropped files (not a folder). */
export async function addPickedFiles(host: IntakeHost, paths: readonly string[]): Promise<void> {
  const state = host.state();
  let reply: CommandReply<"images_intake">;
  try {
    reply = await host.invoke("images_intake", { paths: [...paths] });
  } catch (error) {
    state.addLog({ level: "error", message: `Failed to add files: ${messageOf(error)}` });
    return;
  }
  for (const name of reply.skipped) {
    state.addLog({ level: "warning", message: `Skipped unsupported file: ${name}`, fileName: name });
  }
  if (reply.files.length === 0) return;
  state.addFiles(reply.files);
  state.addLog({ level: "info", message: `Added ${reply.files.length} file(s) to queue` });
  // Files picked from one folder make it the source folder (the core's rule) at once instead of
  // asking the user to pick it again.
  if (host.state().pendingSourceDirectory === null) state.setPendingSourceDirectory(reply.sourceFolder);
}

/** A picked or dropped folder: its documents, not its subfolders, in natural order. */
export async function addFolder(host: IntakeHost, path: string, scanning: (on: boolean) => void): Promise<void> {
  const state = host.state();
  scanning(true);
  try {
    state.addLog({ level: "info", message: `Scanning folder: ${path.split("/").filter(Boolean).pop() ?? path}...` });
    const reply = await host.invoke("images_scan_folder", { path });
    for (const warning of reply.warnings) console.warn("[Intake]", warning);
    if (reply.files.length === 0) {
      state.addLog({ level: "warning", message: NO_SUPPORTED_FILES });
      return;
    }
    state.setPendingSourceDirectory(reply.sourceFolder);
    state.setNeedsSourcePrompt(false);
    state.addLog({ level: "success", message: `Found ${reply.files.length} files in ${reply.name}` });
    state.addFiles(reply.files);
    state.addLog({ level: "success", message: `Added ${reply.files.length} file(s) from folder` });
  } catch (error) {
    state.addLog({ level: "error", message: `Failed to scan folder: ${messageOf(error)}` });
  } finally {
    scanning(false);
  }
}

export async function selectFolder(host: IntakeHost, scanning: (on: boolean) => void): Promise<void> {
  let path: string | null;
  try {
    path = await host.invoke("pick_folder", { title: "Select Folder" });
  } catch (error) {
    host.state().addLog({ level: "error", message: `Failed to select folder: ${messageOf(error)}` });
    return;
  }
  if (path) await addFolder(host, path, scanning);
}

export async function selectFiles(host: IntakeHost): Promise<void> {
  let paths: string[] | null;
  try {
    paths = await host.invoke("pick_files", { title: "Select Files" });
  } catch (error) {
    host.state().addLog({ level: "error", message: `Failed to select files: ${messageOf(error)}` });
    return;
  }
  if (paths && paths.length > 0) await addPickedFiles(host, paths);
}

export async function addDrop(host: IntakeHost, payload: DropPayload, scanning: (on: boolean) => void): Promise<void> {
  const action = dropAction(payload.items);
  if (action.kind === "folder") await addFolder(host, action.path, scanning);
  if (action.kind === "files") await addPickedFiles(host, action.paths);
}
