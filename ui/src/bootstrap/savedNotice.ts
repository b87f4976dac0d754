// The short notice a window shows when the host has saved a download ("qm:saved"). Plain DOM,
// outside the screens, so it shows whatever view is open; several notices stack.

import type { SavedFileEvent } from "./commands";

export const SAVED_NOTICE_MS = 2200;
const FADE_MS = 200;

export function savedNoticeText(event: SavedFileEvent): string {
  return event.folder ? `Saved \u201c${event.name}\u201d to ${event.folder}` : `Saved \u201c${event.name}\u201d`;
}

function noticeStack(doc: Document): HTMLElement {
  const existing = doc.getElementById("qm-saved-notices");
  if (existing) return existing;
  const stack = doc.createElement("div");
  stack.id = "qm-saved-notices";
  stack.style.cssText =
    "position:fixed;left:50%;bottom:24px;transform:translateX(-50%);display:flex;flex-direction:column;" +
    "align-items:center;gap:8px;pointer-events:none;z-index:2147483647;max-width:90vw";
  doc.body.appendChild(stack);
  return stack;
}

/** Shows one notice; it fades in, stays SAVED_NOTICE_MS, fades out and is removed. */
export function showSavedNotice(payload: unknown, doc: Document = document): HTMLElement | null {
  const event = payload as Partial<SavedFileEvent> | null;
  if (!event || typeof event.name !== "string" || event.name === "") return null;
  const notice = doc.createElement("div");
  notice.className = "qm-saved-notice";
  notice.setAttribute("role", "status");
  notice.textContent = savedNoticeText({ name: event.name, folder: typeof event.folder === "string" ? event.folder : "" });
  notice.style.cssText =
    "max-width:100%;overflow:hidden;white-space:nowrap;text-overflow:ellipsis;padding:8px 14px;" +
    "border-radius:8px;background:rgba(32,32,36,0.92);color:#fff;font:14px/1.3 system-ui,sans-serif;" +
    `box-shadow:0 2px 10px rgba(0,0,0,0.25);opacity:0;transition:opacity ${FADE_MS}ms ease`;
  noticeStack(doc).appendChild(notice);
  // Reading the layout once makes the opacity change below a transition, not the start state.
  void notice.offsetWidth;
  notice.style.opacity = "1";
  setTimeout(() => {
    notice.style.opacity = "0";
    setTimeout(() => notice.remove(), FADE_MS);
  }, SAVED_NOTICE_MS);
  return notice;
}
