// The centre of Prepare Images: the picture with zoom and pan, or, in crop mode, the crop
// control over the picture a crop is measured on (turned and straightened, uncropped).

import { useEffect, useRef, useState } from "react";

import type { QueueFile } from "../state/types";
import { CropOverlay } from "./CropOverlay";
import { displayFilter } from "./displayFilter";
import { stepZoom } from "./prepareRules";
import type { CropRect } from "./types";
import { usePreviewPicture } from "./usePreviewPicture";

export interface PreviewPaneProps {
  file: QueueFile;
  cropMode: boolean;
  cropDraft: CropRect;
  changeCrop: (rect: CropRect) => void;
  commitCrop: (rect: CropRect) => void;
}

interface View {
  zoom: number;
  x: number;
  y: number;
}

const HOME: View = { zoom: 100, x: 0, y: 0 };

function usePanZoom(resetKey: string) {
  const [view, setView] = useState<View>(HOME);
  const pan = useRef<{ x: number; y: number; from: View } | null>(null);
  useEffect(() => setView(HOME), [resetKey]);
  return {
    view,
    zoom: (direction: 1 | -1) => setView((current) => ({ ...current, zoom: stepZoom(current.zoom, direction) })),
    reset: () => setView(HOME),
    start: (event: React.PointerEvent) => {
      pan.current = { x: event.clientX, y: event.clientY, from: view };
      (event.currentTarget as HTMLElement).setPointerCapture(event.pointerId);
    },
    move: (event: React.PointerEvent) => {
      const start = pan.current;
      if (start) setView({ ...start.from, x: start.from.x + event.clientX - start.x, y: start.from.y + event.clientY - start.y });
    },
    end: () => {
      pan.current = null;
    },
  };
}

export function PreviewPane({ file, cropMode, cropDraft, changeCrop, commitCrop }: PreviewPaneProps) {
  const picture = usePreviewPicture(file, cropMode);
  // The file's own bytes may not decode (a PDF under a picture's name); the page says so.
  const [brokenUrl, setBrokenUrl] = useState<string | null>(null);
  const broken = picture.url !== null && picture.url === brokenUrl;
  const error = picture.error ?? (broken ? "Failed to load image" : undefined);
  const panZoom = usePanZoom(`${file.id}|${cropMode}`);
  const { view } = panZoom;
  const atHome = view.zoom === 100 && view.x === 0 && view.y === 0;
  const filter = picture.processed ? "none" : displayFilter(file.edits);
  const transform = cropMode ? "none" : `translate(${view.x}px, ${view.y}px) scale(${view.zoom / 100})`;

  return (
    <section className="prep-preview" aria-label="Preview">
      <div className="prep-preview-bar">
        <span className="prep-file-name" title={file.path}>
          {file.name}
        </span>
        <div className="prep-zoom">
          <button type="button" className="icon-button is-outlined" title="Zoom out" aria-label="Zoom out" disabled={cropMode} onClick={() => panZoom.zoom(-1)}>
            −
          </button>
          <span className="prep-zoom-value">{view.zoom}%</span>
          <button type="button" className="icon-button is-outlined" title="Zoom in" aria-label="Zoom in" disabled={cropMode} onClick={() => panZoom.zoom(1)}>
            +
          </button>
          <button type="button" className="text-button" disabled={atHome || cropMode} onClick={panZoom.reset}>
            Reset view
          </button>
        </div>
      </div>
      <div
        className={`prep-stage${cropMode ? " is-cropping" : ""}`}
        onWheel={(event) => !cropMode && panZoom.zoom(event.deltaY < 0 ? 1 : -1)}
        onPointerDown={(event) => !cropMode && panZoom.start(event)}
        onPointerMove={panZoom.move}
        onPointerUp={panZoom.end}
      >
        {picture.url && !broken && (
          <div className="prep-picture" style={{ transform }}>
            <img
              src={picture.url}
              alt={file.name}
              style={{ filter }}
              draggable={false}
              data-processed={picture.processed ? "yes" : "no"}
              onError={() => setBrokenUrl(picture.url)}
            />
            {cropMode && <CropOverlay rect={cropDraft} change={changeCrop} commit={commitCrop} />}
          </div>
        )}
        {error && !picture.loading && (
          <p className="callout prep-error" role="alert">
            {error}
          </p>
        )}
        {picture.loading && (
          <p className="prep-loading" role="status">
            Loading...
          </p>
        )}
      </div>
    </section>
  );
}
