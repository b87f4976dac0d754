import { invoke } from "../bootstrap/bridge";

/** Opens an outside page in the user's browser; a failure is only worth a console line. */
export function openExternal(url: string): void {
  invoke("open_external", { url }).catch((error: Error) => console.warn("[Quillmark] open_external:", error.message));
}
