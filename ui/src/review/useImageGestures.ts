// Pointer work on the page picture: dragging pans; a press and release within 4 pixels is a
// click (on a line's box it selects the line, elsewhere it clears the selection); with a line
// selected its box can be moved or resized by a corner; in draw mode a drag draws a new box.
// Boxes travel as fractions of the picture; the rectangle is kept only when it is at least 3
// screen pixels each way.

import { useCallback, useRef, useState } from "react";

import { boxFromCorners, boxIsBigEnough, CLICK_SLOP_PX, moveBox } from "./editorRules";

export type Box = [number, number, number, number];
type Corner = 0 | 1 | 2 | 3; // left-top, right-top, right-bottom, left-bottom

interface Drag {
  kind: "pan" | "draw" | "move" | "resize";
  startX: number;
  startY: number;
  startPan: { x: number; y: number };
  startFraction: [number, number];
  box: Box | null; // the selected box when the drag began
  fixed: [number, number] | null; // resize: the opposite corner
  lineHit: number | null; // the line whose box was pressed
}

export interface GestureHandlers {
  selectedBox: Box | null; // the selected line's box as fractions, when it has one
  drawMode: boolean;
  onSelect: (lineIndex: number | null) => void;
  onBoxDone: (box: Box) => void;
}

function cornerOf(box: Box, corner: Corner): [number, number] {
  return [corner === 0 || corner === 3 ? box[0] : box[2], corner < 2 ? box[1] : box[3]];
}

export function useImageGestures(handlers: GestureHandlers) {
  const [pan, setPan] = useState({ x: 0, y: 0 });
  const [preview, setPreview] = useState<Box | null>(null);
  const drag = useRef<Drag | null>(null);
  const surface = useRef<SVGSVGElement | null>(null);
  const latest = useRef(handlers);
  latest.current = handlers;

  const fraction = (clientX: number, clientY: number): [number, number] => {
    const rect = surface.current?.getBoundingClientRect();
    if (!rect || rect.width === 0 || rect.height === 0) return [0, 0];
    return [(clientX - rect.left) / rect.width, (clientY - rect.top) / rect.height];
  };

  const onPointerDown = useCallback(
    (event: React.PointerEvent) => {
      if (event.button !== 0) return;
      const target = event.target as Element;
      const { selectedBox, drawMode } = latest.current;
      const corner = target.getAttribute("data-corner");
      const line = target.getAttribute("data-line");
      let kind: Drag["kind"] = "pan";
      let fixed: [number, number] | null = null;
      if (drawMode) kind = "draw";
      else if (corner !== null && selectedBox) {
        kind = "resize";
        fixed = cornerOf(selectedBox, ((Number(corner) + 2) % 4) as Corner);
      } else if (target.getAttribute("data-selected") === "true" && selectedBox) kind = "move";
      drag.current = {
        kind,
        startX: event.clientX,
        startY: event.clientY,
        startPan: pan,
        startFraction: fraction(event.clientX, event.clientY),
        box: selectedBox,
        fixed,
        lineHit: line === null ? null : Number(line),
      };
      (event.currentTarget as Element).setPointerCapture?.(event.pointerId);
    },
    [pan],
  );

  const onPointerMove = useCallback((event: React.PointerEvent) => {
    const current = drag.current;
    if (!current) return;
    const here = fraction(event.clientX, event.clientY);
    if (current.kind === "pan") {
      setPan({ x: current.startPan.x + event.clientX - current.startX, y: current.startPan.y + event.clientY - current.startY });
    } else if (current.kind === "draw") {
      setPreview(boxFromCorners(current.startFraction, here));
    } else if (current.kind === "move" && current.box) {
      setPreview(moveBox(current.box, here[0] - current.startFraction[0], here[1] - current.startFraction[1]));
    } else if (current.kind === "resize" && current.fixed) {
      setPreview(boxFromCorners(current.fixed, here));
    }
  }, []);

  const onPointerUp = useCallback(
    (event: React.PointerEvent) => {
      const current = drag.current;
      drag.current = null;
      const box = preview;
      setPreview(null);
      if (!current) return;
      const moved = Math.hypot(event.clientX - current.startX, event.clientY - current.startY);
      if (moved < CLICK_SLOP_PX && current.kind !== "draw") {
        if (current.kind === "pan") setPan(current.startPan);
        latest.current.onSelect(current.lineHit);
        return;
      }
      if (current.kind === "pan" || !box) return;
      const rect = surface.current?.getBoundingClientRect();
      if (!rect || !boxIsBigEnough((box[2] - box[0]) * rect.width, (box[3] - box[1]) * rect.height)) return;
      latest.current.onBoxDone(box);
    },
    [preview],
  );

  /** Ends a drag without keeping it; false when none was going on. */
  const cancelDrag = useCallback(() => {
    if (!drag.current) return false;
    if (drag.current.kind === "pan") setPan(drag.current.startPan);
    drag.current = null;
    setPreview(null);
    return true;
  }, []);

  const resetPan = useCallback(() => setPan({ x: 0, y: 0 }), []);
  return { surface, pan, preview, resetPan, cancelDrag, onPointerDown, onPointerMove, onPointerUp };
}
