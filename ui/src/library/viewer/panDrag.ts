// Dragging a scrolling box by its content: the box scrolls against the pointer until the button
// is let go. `onEnd` learns whether the pointer stayed within a click's slop.

const CLICK_SLOP_PX = 4;

export function startPanDrag(box: HTMLElement, start: { clientX: number; clientY: number }, onEnd?: (ended: PointerEvent, still: boolean) => void): void {
  const from = { x: start.clientX, y: start.clientY, left: box.scrollLeft, top: box.scrollTop };
  const move = (moved: PointerEvent) => {
    box.scrollLeft = from.left - (moved.clientX - from.x);
    box.scrollTop = from.top - (moved.clientY - from.y);
  };
  const end = (ended: PointerEvent) => {
    window.removeEventListener("pointermove", move);
    window.removeEventListener("pointerup", end);
    box.classList.remove("is-panning");
    onEnd?.(ended, Math.abs(ended.clientX - from.x) <= CLICK_SLOP_PX && Math.abs(ended.clientY - from.y) <= CLICK_SLOP_PX);
  };
  box.classList.add("is-panning");
  window.addEventListener("pointermove", move);
  window.addEventListener("pointerup", end);
}
