// Which rows of a long list are drawn for a scroll position, from each row's height. No React.

export interface RowWindow {
  first: number;
  /** One past the last row drawn. */
  end: number;
}

export const OVERSCAN_ROWS = 6;

/** Where each row starts, plus the total height at the end (length = rows + 1). */
export function rowOffsets(heights: readonly number[]): number[] {
  const offsets = [0];
  for (const height of heights) offsets.push(offsets[offsets.length - 1] + Math.max(0, height));
  return offsets;
}

/** The last row that starts at or above `y`. */
function rowAt(offsets: readonly number[], y: number): number {
  let low = 0;
  let high = offsets.length - 2;
  while (low < high) {
    const middle = (low + high + 1) >> 1;
    if (offsets[middle] <= y) low = middle;
    else high = middle - 1;
  }
  return low;
}

export function visibleRows(
  offsets: readonly number[],
  scrollTop: number,
  viewportHeight: number,
  overscan = OVERSCAN_ROWS,
): RowWindow {
  const count = offsets.length - 1;
  if (count <= 0) return { first: 0, end: 0 };
  const top = rowAt(offsets, Math.max(0, scrollTop));
  const bottom = rowAt(offsets, Math.max(0, scrollTop + Math.max(0, viewportHeight) - 1));
  return { first: Math.max(0, top - overscan), end: Math.min(count, bottom + 1 + overscan) };
}
