// Clip mode's rules apart from React: regions on the page in points from the top left, kept
// at least 8 by 8 points and inside the page; the page's rotation in quarter degrees; the
// labels of the list.

export interface ClipRegion {
  id: string;
  x: number;
  y: number;
  width: number;
  height: number;
  isHeader?: boolean;
}

export const MIN_REGION = 8;
export const ROTATION_STEP = 0.25;
export const ROTATION_LIMIT = 15;

let counter = 0;
/** "clip-{time in base 36}-{counter}", unique in the session. */
export function newRegionId(): string {
  counter += 1;
  return `clip-${Date.now().toString(36)}-${counter}`;
}

/** The rectangle between two corners, clamped to the page; null when smaller than 8 by 8 points. */
export function regionBetween(a: { x: number; y: number }, b: { x: number; y: number }, pageWidth: number, pageHeight: number): Omit<ClipRegion, "id"> | null {
  const left = Math.max(0, Math.min(a.x, b.x));
  const top = Math.max(0, Math.min(a.y, b.y));
  const right = Math.min(pageWidth, Math.max(a.x, b.x));
  const bottom = Math.min(pageHeight, Math.max(a.y, b.y));
  if (right - left < MIN_REGION || bottom - top < MIN_REGION) return null;
  return { x: left, y: top, width: right - left, height: bottom - top };
}

/** The region moved by (dx, dy), kept whole inside the page. */
export function movedRegion(region: ClipRegion, dx: number, dy: number, pageWidth: number, pageHeight: number): ClipRegion {
  return {
    ...region,
    x: Math.min(Math.max(0, region.x + dx), pageWidth - region.width),
    y: Math.min(Math.max(0, region.y + dy), pageHeight - region.height),
  };
}

/** The region with the corner opposite `fixed` dragged to `to`, never below 8 points, inside the page. */
export function resizedRegion(region: ClipRegion, fixed: { x: number; y: number }, to: { x: number; y: number }, pageWidth: number, pageHeight: number): ClipRegion {
  const x = Math.min(Math.max(0, to.x), pageWidth);
  const y = Math.min(Math.max(0, to.y), pageHeight);
  const towardsRight = x >= fixed.x;
  const towardsBottom = y >= fixed.y;
  const width = Math.max(MIN_REGION, Math.abs(x - fixed.x));
  const height = Math.max(MIN_REGION, Math.abs(y - fixed.y));
  return {
    ...region,
    x: towardsRight ? fixed.x : Math.max(0, fixed.x - width),
    y: towardsBottom ? fixed.y : Math.max(0, fixed.y - height),
    width: Math.min(width, towardsRight ? pageWidth - fixed.x : fixed.x),
    height: Math.min(height, towardsBottom ? pageHeight - fixed.y : fixed.y),
  };
}

export const clampRotation = (degrees: number) =>
  Math.min(ROTATION_LIMIT, Math.max(-ROTATION_LIMIT, Math.round(degrees / ROTATION_STEP) * ROTATION_STEP));

/** "+1.25°", "-0.50°", "0.00°". */
export const rotationLabel = (degrees: number) => `${degrees > 0 ? "+" : ""}${degrees.toFixed(2)}°`;

export function regionLabel(region: ClipRegion, index: number): string {
  return region.isHeader ? `#${index + 1} · Header` : `#${index + 1} · ${Math.round(region.width)}×${Math.round(region.height)}`;
}

/** The list with the row at `from` moved to `to`. */
export function reordered<T>(list: T[], from: number, to: number): T[] {
  const next = [...list];
  const [moved] = next.splice(from, 1);
  next.splice(to, 0, moved);
  return next;
}

/** "{library name} - {PDF name without .pdf}". */
export function defaultClipName(libraryName: string, fileName: string): string {
  const base = fileName.replace(/\.pdf$/i, "");
  return libraryName ? `${libraryName} - ${base}` : base;
}
