// Which edge of the field a picker's dropdown hangs from. The table is wider than a compact
// field, so near the window's right edge it opens towards the left instead of running off.

import { type RefObject, useLayoutEffect, useState } from "react";

/** Matches .model-dropdown's width in models.css. */
const DROPDOWN_WIDTH_PX = 640;

export type DropdownSide = "start" | "end";

export function useDropdownSide(field: RefObject<HTMLElement>, open: boolean): DropdownSide {
  const [side, setSide] = useState<DropdownSide>("start");
  useLayoutEffect(() => {
    if (!open || !field.current) return;
    const box = field.current.getBoundingClientRect();
    const roomRight = window.innerWidth - box.left;
    setSide(roomRight < DROPDOWN_WIDTH_PX && box.right > DROPDOWN_WIDTH_PX ? "end" : "start");
  }, [open, field]);
  return side;
}
