// The live view of brightness, contrast and grayscale on the unprocessed image: a CSS filter
// close to the core's formulas (the page that is sent always goes through the core).

import type { ImageEdits } from "./types";

export function contrastFactor(contrast: number): number {
  return (259 * (contrast + 255)) / (255 * (259 - contrast));
}

export function displayFilter(edits: ImageEdits | undefined): string {
  if (!edits) return "none";
  const parts: string[] = [];
  if (edits.grayscale) parts.push("grayscale(1)");
  if (edits.brightness !== 0) parts.push(`brightness(${(1 + edits.brightness / 100).toFixed(3)})`);
  if (edits.contrast !== 0) parts.push(`contrast(${contrastFactor(edits.contrast).toFixed(3)})`);
  return parts.length ? parts.join(" ") : "none";
}

/** The edits a crop is drawn on: everything but the crop itself. */
export function cropFrame(edits: ImageEdits): ImageEdits {
  const { crop: _crop, ...rest } = edits;
  return rest;
}
