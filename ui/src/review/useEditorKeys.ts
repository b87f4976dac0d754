// The editor's keys: Ctrl/Cmd+S saves (both texts in compare mode), Escape ends a drag, draw mode, the selection or the
// search panel in that order, and the arrows move through pages (or, during a search, through
// the results) unless the focus is in a text field or a dialog is open.

import { useEffect, useRef } from "react";

import { arrowMove } from "./editorRules";

export interface EditorKeys {
  dialogOpen: boolean;
  searchActive: boolean;
  save: () => void;
  escape: () => boolean; // true when something was ended
  closeSearch: () => void;
  movePage: (step: -1 | 1) => void;
  moveResult: (step: -1 | 1) => void;
}

function focusInField(): boolean {
  const active = document.activeElement as HTMLElement | null;
  if (!active) return false;
  return active.isContentEditable || ["INPUT", "TEXTAREA", "SELECT"].includes(active.tagName);
}

export function useEditorKeys(keys: EditorKeys) {
  const latest = useRef(keys);
  latest.current = keys;
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      const now = latest.current;
      if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "s") {
        // Already saved by the field that has the focus (a side of the difference view).
        if (event.defaultPrevented) return;
        event.preventDefault();
        now.save();
        return;
      }
      if (now.dialogOpen) return;
      if (event.key === "Escape") {
        if (!now.escape() && now.searchActive) now.closeSearch();
        return;
      }
      const move = arrowMove(event.key, { inField: focusInField(), dialogOpen: now.dialogOpen });
      if (!move) return;
      event.preventDefault();
      const step = move === "previous" ? -1 : 1;
      if (now.searchActive) now.moveResult(step);
      else now.movePage(step);
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, []);
}
