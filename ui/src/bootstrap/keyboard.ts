// Ctrl shortcuts pressed in the page become the host's menu actions, so they work wherever the
// focus is inside the page.

import { invoke } from "./bridge";

export interface KeyLike {
  ctrlKey: boolean;
  altKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  keyCode: number;
  key: string;
}

const SHORTCUTS: Record<string, string> = {
  n: "new-window",
  w: "close-window",
  "0": "zoom-reset",
  "=": "zoom-in",
  "+": "zoom-in",
  "-": "zoom-out",
};

// "0", "N" and "W" by key code, so that keyboard layouts agree on them.
const BY_KEY_CODE = new Set([48, 78, 87]);

/** The menu action of a key press, or null when it is not one of the shortcuts. */
export function shortcutFor(event: KeyLike): string | null {
  if (!event.ctrlKey || event.altKey || event.metaKey) return null;
  const key = !event.shiftKey && BY_KEY_CODE.has(event.keyCode) ? String.fromCharCode(event.keyCode) : event.key;
  if (event.shiftKey && key.length === 1 && key.toLowerCase() !== key.toUpperCase()) return null;
  return SHORTCUTS[key.toLowerCase()] ?? null;
}

export function installKeyboardForwarding(): void {
  window.addEventListener(
    "keydown",
    (event) => {
      const id = shortcutFor(event);
      if (!id) return;
      event.preventDefault();
      // Holding Ctrl+N opens one window; holding Ctrl+= keeps zooming.
      if (event.repeat && !id.startsWith("zoom-")) return;
      invoke("menu_shortcut", { id }).catch(() => {});
    },
    true,
  );
  // Zoom changes only through the menu actions, which every window shares; the web view's own
  // Ctrl+wheel zoom would change one window alone.
  window.addEventListener(
    "wheel",
    (event) => {
      if (event.ctrlKey) event.preventDefault();
    },
    { capture: true, passive: false },
  );
}
