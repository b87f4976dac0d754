// The check of the maintained model list a window asks for when it opens. The core skips it
// when the last check is recent; "qm:models" reaches the pickers when the list changed.

import type { Bridge } from "../bootstrap/bridge";

export function checkModelListOnOpen(bridge: Pick<Bridge, "invoke">): Promise<void> {
  return bridge.invoke("models_refresh", { forced: false }).then(
    (reply) => {
      if (reply && !reply.success) console.warn(`[Quillmark] Remote models fetch failed: ${reply.error}`);
    },
    (error: unknown) => console.warn("[Quillmark] Remote models fetch failed:", error),
  );
}
