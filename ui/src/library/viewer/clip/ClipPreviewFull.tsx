// The clip preview full size: fit to the window or any zoom from 0.1 to 4 (Ctrl with the wheel
// by 1.15 around the pointer), a click on the image switching between fit and 100%, a drag
// panning, Escape closing.

import { useEffect, useRef, useState } from "react";

import { startPanDrag } from "../panDrag";

const ZOOM_MIN = 0.1;
const ZOOM_MAX = 4;
const WHEEL_FACTOR = 1.15;

interface Props {
  url: string;
  width: number;
  height: number;
  onClose: () => void;
}

const clamp = (zoom: number) => Math.min(ZOOM_MAX, Math.max(ZOOM_MIN, zoom));

export function ClipPreviewFull({ url, width, height, onClose }: Props) {
  const view = useRef<HTMLDivElement>(null);
  const [zoom, setZoom] = useState<number | null>(null); // null: fit
  const fitZoom = () => {
    const box = view.current;
    if (!box || width === 0 || height === 0) return 1;
    return clamp(Math.min(box.clientWidth / width, box.clientHeight / height, 1));
  };
  const shown = zoom ?? fitZoom();

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => event.key === "Escape" && onClose();
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [onClose]);

  useEffect(() => {
    const box = view.current;
    if (!box) return;
    const onWheel = (event: WheelEvent) => {
      if (!event.ctrlKey) return;
      event.preventDefault();
      const rect = box.getBoundingClientRect();
      const x = event.clientX - rect.left;
      const y = event.clientY - rect.top;
      setZoom((previous) => {
        const from = previous ?? fitZoom();
        const next = clamp(event.deltaY < 0 ? from * WHEEL_FACTOR : from / WHEEL_FACTOR);
        requestAnimationFrame(() => {
          box.scrollLeft = (box.scrollLeft + x) * (next / from) - x;
          box.scrollTop = (box.scrollTop + y) * (next / from) - y;
        });
        return next;
      });
    };
    box.addEventListener("wheel", onWheel, { passive: false });
    return () => box.removeEventListener("wheel", onWheel);
  });

  const onPointerDown = (event: React.PointerEvent) => {
    if (event.button !== 0 || !view.current) return;
    startPanDrag(view.current, event, (ended, still) => {
      if (still && (ended.target as HTMLElement).tagName === "IMG") setZoom(zoom === null ? 1 : null);
    });
  };

  return (
    <div className="clip-full" role="dialog" aria-label="Clip preview">
      <div className="clip-full-bar">
        <button type="button" className="secondary-button is-small" title="Fit to window" onClick={() => setZoom(null)}>
          Fit
        </button>
        <button type="button" className="secondary-button is-small" title="Actual size (one image pixel per screen pixel)" onClick={() => setZoom(1)}>
          100%
        </button>
        <span>
          {width} × {height} px · {Math.round(shown * 100)}%
        </span>
        <span className="clip-full-hint">Click the image to switch between Fit and 100%. Ctrl + scroll to zoom, drag to pan, Esc to close.</span>
        <button type="button" className="icon-button" title="Close" aria-label="Close" onClick={onClose}>
          ×
        </button>
      </div>
      <div className="clip-full-view" ref={view} onPointerDown={onPointerDown}>
        <img src={url} alt="Clip preview" draggable={false} style={{ width: width * shown, height: height * shown }} />
      </div>
    </div>
  );
}
