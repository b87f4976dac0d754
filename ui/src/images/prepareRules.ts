// Rules of the Prepare Images screen that hold no pixels: which edits need a processed preview,
// the rotate and zoom steps, the crop rectangle, and copying edits to every image.
import { neutralEdits, type CropRect, type ImageEdits, type QueueFileView } from "./types";

export const zoomLimits = { min: 50, max: 500, step: 25 } as const;
export const straightenLimits = { min: -15, max: 15, step: 0.5 } as const;
export const defaultCrop: CropRect = { x: 5, y: 5, width: 90, height: 90 };

export function hasEdits(edits: ImageEdits | undefined): boolean {
  if (!edits) return false;
  return (
    edits.rotation !== 0 ||
    edits.crop !== undefined ||
    edits.deskewAngle !== 0 ||
    edits.brightness !== 0 ||
    edits.contrast !== 0 ||
    edits.grayscale ||
    (edits.sharpen ?? 0) > 0 ||
    edits.localContrast > 0
  );
}

// Brightness, contrast and grayscale show through a display filter; anything that moves or
// reshapes pixels needs the core's processed preview.
export function needsProcessedPreview(edits: ImageEdits | undefined): boolean {
  if (!edits) return false;
  return (
    edits.rotation !== 0 ||
    edits.deskewAngle !== 0 ||
    edits.crop !== undefined ||
    (edits.sharpen ?? 0) > 0 ||
    edits.localContrast > 0
  );
}

// A stable key of the edits, for the per-file preview cache.
export function editsFingerprint(edits: ImageEdits): string {
  const { crop, ...rest } = { ...neutralEdits, ...edits };
  const ordered = Object.keys(rest)
    .sort()
    .map((key) => `${key}=${String(rest[key as keyof typeof rest])}`);
  if (crop) ordered.push(`crop=${crop.x},${crop.y},${crop.width},${crop.height}`);
  return ordered.join(";");
}

export function rotateBy(rotation: number, quarter: -90 | 90): number {
  return (((rotation + quarter) % 360) + 360) % 360;
}

/**
 * The crop turned with its page by a quarter turn (+90 clockwise), so that it keeps the same
 * part of the page: a crop is measured on the turned page, whose corners a turn moves.
 */
export function turnCrop(crop: CropRect, quarter: -90 | 90): CropRect {
  const turned =
    quarter === 90
      ? { x: 100 - (crop.y + crop.height), y: crop.x }
      : { x: crop.y, y: 100 - (crop.x + crop.width) };
  return { ...turned, width: crop.height, height: crop.width };
}

// Straightening turns the page by a few degrees inside a canvas that grows with the angle; a
// crop measured in percent of the old canvas would land on another part of the page.
export const CROP_DROPPED_BY_STRAIGHTEN = "The crop was removed: straightening moves the page under it. Select the area again.";

/**
 * The edits after the user turns the page or changes its straightening: a crop turns with a
 * quarter turn; a straightening change drops it, and says so in `notice`.
 */
export function reframeEdits(
  edits: ImageEdits,
  change: { quarter: -90 | 90 } | { deskewAngle: number },
): { partial: Partial<ImageEdits>; notice?: string } {
  if ("quarter" in change) {
    const partial: Partial<ImageEdits> = { rotation: rotateBy(edits.rotation, change.quarter) };
    if (edits.crop) partial.crop = turnCrop(edits.crop, change.quarter);
    return { partial };
  }
  if (!edits.crop || change.deskewAngle === edits.deskewAngle) return { partial: { deskewAngle: change.deskewAngle } };
  return { partial: { deskewAngle: change.deskewAngle, crop: undefined }, notice: CROP_DROPPED_BY_STRAIGHTEN };
}

export function stepZoom(zoom: number, direction: 1 | -1): number {
  return Math.min(zoomLimits.max, Math.max(zoomLimits.min, zoom + direction * zoomLimits.step));
}

// A rectangle from a drag, kept inside the image; nothing when it has no area, so a click
// without a drag never stores an empty crop.
export function normaliseCrop(rect: CropRect): CropRect | undefined {
  const x = clamp(Math.min(rect.x, rect.x + rect.width), 0, 100);
  const y = clamp(Math.min(rect.y, rect.y + rect.height), 0, 100);
  const right = clamp(Math.max(rect.x, rect.x + rect.width), 0, 100);
  const bottom = clamp(Math.max(rect.y, rect.y + rect.height), 0, 100);
  if (right - x <= 0 || bottom - y <= 0) return undefined;
  return { x, y, width: right - x, height: bottom - y };
}

// "Apply to All Images": PDFs are never prepared, so they keep what they have.
export function applyToAllImages<T extends QueueFileView>(files: readonly T[], edits: ImageEdits): T[] {
  return files.map((file) => (file.type === "image" ? { ...file, edits: { ...edits } } : file));
}

function clamp(value: number, low: number, high: number): number {
  return Math.min(high, Math.max(low, value));
}
