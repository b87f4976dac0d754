// The folder panel's keys: Up and Left open the previous file, Down and Right the next, Escape
// closes the panel; never while typing or while a dialog is open.

import { useEffect, useRef } from "react";

interface Actions {
  previous: () => void;
  next: () => void;
  close: () => void;
}

const typingIn = (target: EventTarget | null) =>
  target instanceof HTMLElement && (target.isContentEditable || ["INPUT", "TEXTAREA", "SELECT"].includes(target.tagName));
const dialogOpen = () => document.querySelector('[role="dialog"]') !== null;

export function useViewerKeys(active: boolean, actions: Actions): void {
  const latest = useRef(actions);
  latest.current = actions;
  useEffect(() => {
    if (!active) return;
    const onKey = (event: KeyboardEvent) => {
      if (typingIn(event.target) || dialogOpen()) return;
      if (event.key === "ArrowUp" || event.key === "ArrowLeft") latest.current.previous();
      else if (event.key === "ArrowDown" || event.key === "ArrowRight") latest.current.next();
      else if (event.key === "Escape") latest.current.close();
      else return;
      event.preventDefault();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [active]);
}
