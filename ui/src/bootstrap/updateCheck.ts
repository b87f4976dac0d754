// The automatic update check: once, 8 s after the page has started, unless this window is
// processing a transcription (the run screens hold a "beforeunload" then, as they do for a
// close). The host keeps the hourly limit, shows the question and installs; a failed download
// or install shows its own "Update failed" dialog, so here a failure is only logged.

import type { Bridge } from "./bridge";

export const UPDATE_CHECK_DELAY_MS = 8000;

/** True when a handler holds the page, as a running transcription does. */
export function runIsActive(target: EventTarget = window): boolean {
  const event = new Event("beforeunload", { cancelable: true });
  target.dispatchEvent(event);
  return event.defaultPrevented;
}

/** What a check came to: nothing newer, a newer version (offered to the user), or a failure. */
export type UpdateCheckOutcome = { kind: "current" } | { kind: "offered"; version: string } | { kind: "failed" };

/** One check: ask the host, and on an offer the user accepts, install and restart. */
export async function runUpdateCheck(
  bridge: Pick<Bridge, "invoke">,
  options: { forced?: boolean } = {},
): Promise<UpdateCheckOutcome> {
  try {
    const offer = await bridge.invoke("update_check", options.forced ? { forced: true } : {});
    if (!offer) return { kind: "current" };
    const { accepted } = await bridge.invoke("update_ask", {});
    if (accepted) await bridge.invoke("update_install", {});
    return { kind: "offered", version: offer.version };
  } catch (error) {
    console.error("[Quillmark] update check failed:", error);
    return { kind: "failed" };
  }
}

/** The line the settings screen shows after a manual check. */
export function updateOutcomeText(outcome: UpdateCheckOutcome): { ok: boolean; text: string } {
  if (outcome.kind === "offered") return { ok: true, text: `Quillmark ${outcome.version} is available` };
  if (outcome.kind === "current") return { ok: true, text: "Quillmark is up to date" };
  return { ok: false, text: "Could not check for a new version of Quillmark" };
}

export function scheduleUpdateCheck(bridge: Pick<Bridge, "invoke">, target: EventTarget = window): () => void {
  const timer = setTimeout(() => {
    if (!runIsActive(target)) void runUpdateCheck(bridge);
  }, UPDATE_CHECK_DELAY_MS);
  return () => clearTimeout(timer);
}
