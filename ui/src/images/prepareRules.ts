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
