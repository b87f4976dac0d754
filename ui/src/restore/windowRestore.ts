// The window's restore pieces, made once by the bootstrap: the queue persistence, the host the
// restore steps talk through, and the start-up sequence, which runs once however often the
// shell mounts.

import type { WorkingFolderReply } from "../bootstrap/commands";
import type { Bridge } from "../bootstrap/bridge";
import type { AppStore } from "../state/store";
import { QueuePersistence } from "./queuePersistence";
import type { RestoreHost } from "./queueRestore";
import { startUp } from "./startUp";

let windowHost: RestoreHost | null = null;
let started: Promise<WorkingFolderReply | null> | null = null;

export function installWindowRestore(bridge: Bridge, store: AppStore): void {
  const persistence = new QueuePersistence(store, {
    saveQueue: (args) => bridge.invoke("queue_save", args),
    saveSourceFolder: (path) => bridge.invoke("queue_source_folder", { path }),
  });
  persistence.start();
  windowHost = {
    invoke: (command, args) => bridge.invoke(command, args),
    state: () => store.getState(),
    adopt: (files, folder) => persistence.adopt(files, folder),
    setFileIndex: (index) => store.setState({ currentFileIndex: Math.max(0, index) }),
  };
}

export function restoreHost(): RestoreHost {
  if (!windowHost) throw new Error("The window's restore has not been installed");
  return windowHost;
}

/** The start-up sequence, run on first call; later calls get the same result. */
export function startUpOnce(): Promise<WorkingFolderReply | null> {
  started ??= startUp(restoreHost());
  return started;
}
