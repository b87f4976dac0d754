// Where a picker's dropdown opens. The table is wider than a compact field and taller than the
// room under a field low in the window, so it opens towards the left near the right edge and
// upwards near the bottom instead of running off the window.

import { type RefObject, useLayoutEffect, useState } from "react";

/** Matches .model-dropdown's width and its tallest list in models.css. */
const DROPDOWN_WIDTH_PX = 640;
const DROPDOWN_HEIGHT_PX = 400;

export interface DropdownPlacement {
  end: boolean;
  above: boolean;
}

export function useDropdownPlacement(field: RefObject<HTMLElement>, open: boolean): DropdownPlacement {
  const [placement, setPlacement] = useState<DropdownPlacement>({ end: false, above: false });
  useLayoutEffect(() => {
    if (!open || !field.current) return;
    const box = field.current.getBoundingClientRect();
    const roomBelow = window.innerHeight - box.bottom;
    setPlacement({
      end: window.innerWidth - box.left < DROPDOWN_WIDTH_PX && box.right > DROPDOWN_WIDTH_PX,
      above: roomBelow < DROPDOWN_HEIGHT_PX && box.top > roomBelow,
    });
  }, [open, field]);
  return placement;
}

export function placementClasses({ end, above }: DropdownPlacement): string {
  return ["model-dropdown", end && "is-end", above && "is-above"].filter(Boolean).join(" ");
}
