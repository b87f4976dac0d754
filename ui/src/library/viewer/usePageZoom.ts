// Zoom and pan of the viewer's page: the wheel zooms around the pointer (Shift: bigger steps),
// Ctrl with the wheel scrolls sideways, Alt with the wheel scrolls normally, a left-button drag
// pans. The page opens at fit-to-width and follows the view's width until the user zooms; a
// zoom kept from file to file (`keptZoom`) overrides fit-to-width until "Reset".

import { useCallback, useEffect, useLayoutEffect, useRef, useState } from "react";

import { startPanDrag } from "./panDrag";
import { clampZoom, fitWidthZoom, wheelZoom, ZOOM_STEP } from "./viewerRules";

export interface PageZoom {
  zoom: number;
  zoomBy: (delta: number) => void;
  reset: () => void;
  /** The user has chosen a zoom of their own. */
  chosen: boolean;
  viewRef: React.RefObject<HTMLDivElement>;
  onPointerDown: (event: React.PointerEvent) => void;
}

export function usePageZoom(pageWidth: number, keptZoom: number | null, onChosen: (zoom: number | null) => void): PageZoom {
  const viewRef = useRef<HTMLDivElement>(null);
  const [viewWidth, setViewWidth] = useState(0);
  const [chosenZoom, setChosenZoom] = useState<number | null>(keptZoom);
  const zoom = chosenZoom ?? fitWidthZoom(viewWidth, pageWidth);
  const latest = useRef({ zoom, chosenZoom });
  latest.current = { zoom, chosenZoom };
  const pendingScroll = useRef<{ left: number; top: number } | null>(null);

  useLayoutEffect(() => {
    const view = viewRef.current;
    if (!view) return;
    const observer = new ResizeObserver(() => setViewWidth(view.clientWidth));
    observer.observe(view);
    setViewWidth(view.clientWidth);
    return () => observer.disconnect();
  }, []);

  const choose = useCallback(
    (next: number | null) => {
      setChosenZoom(next);
      onChosen(next);
    },
    [onChosen],
  );

  /** Zooms to `next` keeping the page point under (x, y) of the view where it is. */
  const zoomAround = useCallback(
    (next: number, x: number, y: number) => {
      const view = viewRef.current;
      const previous = latest.current.zoom;
      if (!view || next === previous) return;
      const ratio = next / previous;
      pendingScroll.current = { left: (view.scrollLeft + x) * ratio - x, top: (view.scrollTop + y) * ratio - y };
      choose(next);
    },
    [choose],
  );

  useLayoutEffect(() => {
    const view = viewRef.current;
    if (!view || !pendingScroll.current) return;
    view.scrollLeft = pendingScroll.current.left;
    view.scrollTop = pendingScroll.current.top;
    pendingScroll.current = null;
  }, [zoom]);

  useEffect(() => {
    const view = viewRef.current;
    if (!view) return;
    const onWheel = (event: WheelEvent) => {
      if (event.altKey) return;
      event.preventDefault();
      if (event.ctrlKey) {
        view.scrollLeft += event.deltaY || event.deltaX;
        return;
      }
      const rect = view.getBoundingClientRect();
      zoomAround(wheelZoom(latest.current.zoom, event.deltaY, event.shiftKey), event.clientX - rect.left, event.clientY - rect.top);
    };
    view.addEventListener("wheel", onWheel, { passive: false });
    return () => view.removeEventListener("wheel", onWheel);
  }, [zoomAround]);

  const onPointerDown = useCallback((event: React.PointerEvent) => {
    if (event.button === 0 && viewRef.current) startPanDrag(viewRef.current, event);
  }, []);

  const zoomBy = (delta: number) => {
    const view = viewRef.current;
    zoomAround(clampZoom(zoom + delta), (view?.clientWidth ?? 0) / 2, (view?.clientHeight ?? 0) / 2);
  };
  return { zoom, zoomBy, reset: () => choose(null), chosen: chosenZoom !== null, viewRef, onPointerDown };
}

export { ZOOM_STEP };
