// The crop control over the picture: a rectangle in percent with corner and edge handles.
// Dragging inside moves it, on a handle resizes it, outside it draws a new one.

import { useRef } from "react";

import { dragCrop, gripAt, type CropGrip } from "./cropDrag";
import { normaliseCrop } from "./prepareRules";
import type { CropRect } from "./types";

export interface CropOverlayProps {
  rect: CropRect;
  change: (rect: CropRect) => void;
  commit: (rect: CropRect) => void;
}

const HANDLES = ["nw", "n", "ne", "e", "se", "s", "sw", "w"] as const;

export function CropOverlay({ rect, change, commit }: CropOverlayProps) {
  const surface = useRef<HTMLDivElement>(null);
  const drag = useRef<{ start: CropRect; grip: CropGrip; x: number; y: number; current: CropRect } | null>(null);

  const percentAt = (event: React.PointerEvent) => {
    const box = surface.current!.getBoundingClientRect();
    return {
      x: Math.min(100, Math.max(0, ((event.clientX - box.left) / box.width) * 100)),
      y: Math.min(100, Math.max(0, ((event.clientY - box.top) / box.height) * 100)),
    };
  };

  const onPointerDown = (event: React.PointerEvent) => {
    const at = percentAt(event);
    const grip = gripAt(rect, at.x, at.y);
    const start = grip ? rect : { x: at.x, y: at.y, width: 0, height: 0 };
    const newGrip = { left: false, top: false, right: true, bottom: true, move: false };
    drag.current = { start, grip: grip ?? newGrip, x: at.x, y: at.y, current: start };
    surface.current!.setPointerCapture(event.pointerId);
  };

  const onPointerMove = (event: React.PointerEvent) => {
    if (!drag.current) return;
    const at = percentAt(event);
    const next = dragCrop(drag.current.start, drag.current.grip, at.x - drag.current.x, at.y - drag.current.y);
    drag.current.current = next;
    change(normaliseCrop(next) ?? { ...next, width: 0, height: 0 });
  };

  const onPointerUp = () => {
    if (!drag.current) return;
    const done = normaliseCrop(drag.current.current);
    drag.current = null;
    if (done) commit(done);
    else change(rect);
  };

  return (
    <div
      ref={surface}
      className="crop-surface"
      onPointerDown={onPointerDown}
      onPointerMove={onPointerMove}
      onPointerUp={onPointerUp}
      onPointerCancel={onPointerUp}
    >
      <div
        className="crop-rect"
        style={{ left: `${rect.x}%`, top: `${rect.y}%`, width: `${rect.width}%`, height: `${rect.height}%` }}
      >
        {HANDLES.map((handle) => (
          <span key={handle} className={`crop-handle crop-handle-${handle}`} />
        ))}
      </div>
    </div>
  );
}
