// The keys both pickers share: closed, Down or Enter opens; open, Up and Down move the highlight,
// Enter acts on it, Escape leaves, and Tab leaves on the way to the next control.

import type { KeyboardEvent } from "react";

import { moveHighlight } from "./pickerRules";

export interface PickerKeyActions {
  open: boolean;
  rowCount: number;
  onOpen: () => void;
  setHighlight: (update: (current: number) => number) => void;
  onEnter: () => void;
  onLeave: () => void;
}

export function pickerKeyHandler(actions: PickerKeyActions): (event: KeyboardEvent<HTMLInputElement>) => void {
  return (event) => {
    const key = event.key;
    if (!actions.open) {
      if (key === "ArrowDown" || key === "Enter") {
        event.preventDefault();
        actions.onOpen();
      }
      return;
    }
    if (key === "ArrowDown" || key === "ArrowUp") {
      event.preventDefault();
      const step = key === "ArrowDown" ? 1 : -1;
      actions.setHighlight((current) => moveHighlight(current, step, actions.rowCount));
    } else if (key === "Enter") {
      event.preventDefault();
      actions.onEnter();
    } else if (key === "Escape") {
      event.preventDefault();
      actions.onLeave();
    } else if (key === "Tab") {
      actions.onLeave();
    }
  };
}
