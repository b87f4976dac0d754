// The viewer's rules apart from React: the zoom range and its steps, fit-to-width, which page a
// document opens at, and where a match's highlight is drawn on the page.

import type { PageBox, RememberedPage, ViewerTarget } from "./types";

export const ZOOM_MIN = 0.1;
export const ZOOM_MAX = 6;
export const ZOOM_STEP = 0.25;
export const ZOOM_STEP_SHIFT = 0.5;
/** The view's margin that fit-to-width leaves beside the page. */
export const FIT_MARGIN = 32;
/** How far below the top of the view the current match's middle is scrolled to. */
export const MATCH_TOP_OFFSET = 300;

export const clampZoom = (zoom: number) => Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, zoom));

/** (view width − 32) ÷ page width, within the zoom range. */
export function fitWidthZoom(viewWidth: number, pageWidth: number): number {
  if (pageWidth <= 0) return 1;
  return clampZoom((viewWidth - FIT_MARGIN) / pageWidth);
}

/** One wheel step: out for a downward turn, in for an upward one. */
export function wheelZoom(zoom: number, deltaY: number, shift: boolean): number {
  const step = shift ? ZOOM_STEP_SHIFT : ZOOM_STEP;
  return clampZoom(zoom + (deltaY > 0 ? -step : step));
}

export const clampPage = (page: number, pageCount: number) => Math.min(Math.max(1, Math.round(page) || 1), Math.max(1, pageCount));

export const rememberedKey = (target: Pick<ViewerTarget, "libraryId" | "docHash">) => `${target.libraryId}:${target.docHash}`;

/** The page shown first: the remembered page when it is this document's, else the target's. */
export function firstPage(target: ViewerTarget, remembered: RememberedPage | null): { page: number; remembered: boolean } {
  if (remembered && remembered.key === rememberedKey(target)) return { page: remembered.page, remembered: true };
  return { page: target.pageNumber, remembered: false };
}

/** A highlight on screen, in page points from the top left. */
export interface ScreenRect {
  left: number;
  top: number;
  width: number;
  height: number;
}

const MIN_WIDTH = 6;
const MIN_HEIGHT = 10;

/**
 * A match box drawn padded by max(2, 0.08 h) across and max(2, 0.06 h) down, its top at
 * page height − y − 0.8 h, at least 6 by 10 points.
 */
export function highlightRect(box: PageBox, pageHeight: number): ScreenRect {
  const padX = Math.max(2, 0.08 * box.h);
  const padY = Math.max(2, 0.06 * box.h);
  const width = Math.max(MIN_WIDTH, box.w + 2 * padX);
  const height = Math.max(MIN_HEIGHT, box.h + 2 * padY);
  const centreX = box.x + box.w / 2;
  const centreY = pageHeight - box.y - 0.8 * box.h + box.h / 2;
  return { left: centreX - width / 2, top: centreY - height / 2, width, height };
}

/** The smallest rectangle around all of them; null for none. */
export function unionRect(rects: ScreenRect[]): ScreenRect | null {
  if (rects.length === 0) return null;
  const left = Math.min(...rects.map((r) => r.left));
  const top = Math.min(...rects.map((r) => r.top));
  const right = Math.max(...rects.map((r) => r.left + r.width));
  const bottom = Math.max(...rects.map((r) => r.top + r.height));
  return { left, top, width: right - left, height: bottom - top };
}

/** The URL of a page image, served by the host under the application's scheme. */
export function libraryPageUrl(libraryId: string, relativePath: string, page: number): string {
  // Percent-encoded, never "+" for a space: the host reads the query as a URL does, not as a form.
  const query = `id=${encodeURIComponent(libraryId)}&path=${encodeURIComponent(relativePath)}&page=${page}`;
  return `quillmark://library-page/render?${query}`;
}
