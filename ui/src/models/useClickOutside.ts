// Calls `onOutside` when the pointer goes down outside `container` while `active`; the pickers
// close their list that way.

import { type RefObject, useEffect, useRef } from "react";

export function useClickOutside(container: RefObject<HTMLElement>, active: boolean, onOutside: () => void): void {
  // The latest handler without re-registering the listener on every render.
  const handler = useRef(onOutside);
  handler.current = onOutside;
  useEffect(() => {
    if (!active) return;
    const onPointerDown = (event: MouseEvent) => {
      const target = event.target as Node | null;
      if (container.current && target && !container.current.contains(target)) handler.current();
    };
    document.addEventListener("mousedown", onPointerDown);
    return () => document.removeEventListener("mousedown", onPointerDown);
  }, [active, container]);
}
