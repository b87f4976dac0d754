// Dragging the crop rectangle: which part of it a pointer took (a corner, an edge, the inside
// or outside it) and the rectangle after the pointer moved. All in percent of the picture.

import type { CropRect } from "./types";

export interface CropGrip {
  left: boolean;
  right: boolean;
  top: boolean;
  bottom: boolean;
  move: boolean;
}

const EDGE_REACH = 2.5; // percent of the picture around an edge that still takes it

export function gripAt(rect: CropRect, x: number, y: number): CropGrip | null {
  const nearX = (edge: number) => Math.abs(x - edge) <= EDGE_REACH;
  const nearY = (edge: number) => Math.abs(y - edge) <= EDGE_REACH;
  const withinX = x >= rect.x - EDGE_REACH && x <= rect.x + rect.width + EDGE_REACH;
  const withinY = y >= rect.y - EDGE_REACH && y <= rect.y + rect.height + EDGE_REACH;
  if (!withinX || !withinY) return null;
  const grip = {
    left: nearX(rect.x),
    right: !nearX(rect.x) && nearX(rect.x + rect.width),
    top: nearY(rect.y),
    bottom: !nearY(rect.y) && nearY(rect.y + rect.height),
    move: false,
  };
  grip.move = !grip.left && !grip.right && !grip.top && !grip.bottom;
  return grip;
}

/** The rectangle `start` after a drag by (dx, dy) on `grip`; may be inverted until normalised. */
export function dragCrop(start: CropRect, grip: CropGrip, dx: number, dy: number): CropRect {
  if (grip.move) {
    return {
      ...start,
      x: Math.min(100 - start.width, Math.max(0, start.x + dx)),
      y: Math.min(100 - start.height, Math.max(0, start.y + dy)),
    };
  }
  const rect = { ...start };
  if (grip.left) {
    rect.x = start.x + dx;
    rect.width = start.width - dx;
  }
  if (grip.right) rect.width = start.width + dx;
  if (grip.top) {
    rect.y = start.y + dy;
    rect.height = start.height - dy;
  }
  if (grip.bottom) rect.height = start.height + dy;
  return rect;
}
