// The page picture with zoom (50 to 500 %, wheel up zooms in), pan, and the line boxes drawn over
// it; a selected line's box can be moved, resized or drawn. Without a picture it offers to
// locate the batch's source files.

import { useEffect, useRef, useState } from "react";

import { boxBarHint, type EditorLine, zoomByWheel, zoomIn, zoomOut } from "./editorRules";
import type { PagePicture } from "./usePagePicture";
import { type Box, useImageGestures } from "./useImageGestures";
import type { OverlayLine } from "./types";

export interface ImagePaneProps {
  picture: PagePicture;
  overlay: OverlayLine[];
  lines: EditorLine[];
  canEditBoxes: boolean;
  showPositions: boolean;
  setShowPositions: (show: boolean) => void;
  selected: number | null;
  setSelected: (line: number | null) => void;
  drawMode: boolean;
  setDrawMode: (on: boolean) => void;
  onBox: (lineIndex: number, box: Box, size: { width: number; height: number }) => void;
  onSize: (size: { width: number; height: number } | null) => void;
  onLocate: () => void;
  escape: React.MutableRefObject<(() => boolean) | null>;
}

const HANDLE_PX = 10;

function boundsOf(line: OverlayLine | undefined, size: { width: number; height: number } | null): Box | null {
  if (!line?.points || !size) return null;
  const xs = line.points.map((p) => p[0] / size.width);
  const ys = line.points.map((p) => p[1] / size.height);
  return [Math.min(...xs), Math.min(...ys), Math.max(...xs), Math.max(...ys)];
}

function Fallback({ picture, onLocate }: { picture: PagePicture; onLocate: () => void }) {
  return (
    <div className="picture-fallback">
      {picture.kind === "sent" ? (
        <>
          <span className="badge">Thumbnail preview</span>
          <span>Select source folder to view full image</span>
        </>
      ) : (
        <span>No image available</span>
      )}
      <button type="button" className="secondary-button is-small" onClick={onLocate}>
        Locate Source Files
      </button>
    </div>
  );
}

export function ImagePane(props: ImagePaneProps) {
  const { picture, overlay, selected, showPositions, canEditBoxes, drawMode } = props;
  const [zoom, setZoom] = useState(100);
  // The natural size of the picture shown, known once it has loaded; kept with its address so a
  // size never outlives its picture, whichever of the load and the change comes first.
  const [loaded, setLoaded] = useState<{ url: string; width: number; height: number } | null>(null);
  const size = loaded && loaded.url === picture.url ? { width: loaded.width, height: loaded.height } : null;
  const viewport = useRef<HTMLDivElement>(null);
  const selectedBox = selected === null ? null : boundsOf(overlay[selected], size);
  const gestures = useImageGestures({
    selectedBox: canEditBoxes ? selectedBox : null,
    drawMode: canEditBoxes && drawMode,
    onSelect: (line) => props.setSelected(canEditBoxes ? line : null),
    onBoxDone: (box) => selected !== null && size && props.onBox(selected, box, size),
  });
  props.escape.current = () => {
    if (gestures.cancelDrag()) return true;
    if (drawMode) {
      props.setDrawMode(false);
      return true;
    }
    if (selected !== null) {
      props.setSelected(null);
      return true;
    }
    return false;
  };

  useEffect(() => props.onSize(size), [size?.width, size?.height, picture.url]);

  useEffect(() => {
    const element = viewport.current;
    if (!element) return;
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      setZoom((now) => zoomByWheel(now, event.deltaY));
    };
    element.addEventListener("wheel", onWheel, { passive: false });
    return () => element.removeEventListener("wheel", onWheel);
  }, [picture.url]);

  const hasPolygons = overlay.some((line) => line.points);
  const selectedLine = selected === null ? null : props.lines[selected];
  const shown = gestures.preview ?? (canEditBoxes ? selectedBox : null);
  // Handles keep their size on screen whatever the zoom: picture pixels per screen pixel.
  const surfaceWidth = gestures.surface.current?.getBoundingClientRect().width ?? 0;
  const handle = size && surfaceWidth > 0 ? (HANDLE_PX * size.width) / surfaceWidth : HANDLE_PX;
  return (
    <section className="image-pane" aria-label="Page image">
      <div className="image-tools">
        <button type="button" className="icon-button" title="Zoom out" aria-label="Zoom out" onClick={() => setZoom(zoomOut)}>
          −
        </button>
        <span className="zoom-value">{zoom}%</span>
        <button type="button" className="icon-button" title="Zoom in" aria-label="Zoom in" onClick={() => setZoom(zoomIn)}>
          +
        </button>
        <button
          type="button"
          className="text-button is-small"
          onClick={() => {
            setZoom(100);
            gestures.resetPan();
          }}
        >
          Reset view
        </button>
        {(hasPolygons || canEditBoxes) && (
          <button type="button" className="text-button is-small" onClick={() => props.setShowPositions(!showPositions)}>
            {showPositions ? "Hide line positions" : "Show line positions"}
          </button>
        )}
      </div>
      <div
        ref={viewport}
        className={`image-viewport${drawMode && canEditBoxes ? " is-drawing" : ""}`}
        onPointerDown={gestures.onPointerDown}
        onPointerMove={gestures.onPointerMove}
        onPointerUp={gestures.onPointerUp}
      >
        {picture.loading && !picture.url && <div className="picture-fallback">Loading image...</div>}
        {picture.url && (
          <div className="image-stage" style={{ transform: `translate(${gestures.pan.x}px, ${gestures.pan.y}px) scale(${zoom / 100})` }}>
            <img
              src={picture.url}
              alt="Page"
              draggable={false}
              onLoad={(event) => {
                const image = event.currentTarget;
                setLoaded({ url: picture.url!, width: image.naturalWidth, height: image.naturalHeight });
              }}
            />
            {size && showPositions && (
              <svg ref={gestures.surface} className="line-boxes" viewBox={`0 0 ${size.width} ${size.height}`} preserveAspectRatio="none">
                {overlay.map((line, index) =>
                  line.points ? (
                    <polygon
                      key={index}
                      data-line={index}
                      data-selected={index === selected}
                      className={`line-box${index === selected ? " is-selected" : ""}${line.source === "hand" ? " is-hand" : ""}`}
                      points={line.points.map((p) => p.join(",")).join(" ")}
                    >
                      <title>{line.text}</title>
                    </polygon>
                  ) : null,
                )}
                {shown && (
                  <g className="box-edit">
                    <rect
                      data-selected="true"
                      data-line={selected ?? undefined}
                      x={shown[0] * size.width}
                      y={shown[1] * size.height}
                      width={(shown[2] - shown[0]) * size.width}
                      height={(shown[3] - shown[1]) * size.height}
                    />
                    {!gestures.preview &&
                      ([0, 1, 2, 3] as const).map((corner) => (
                        <rect
                          key={corner}
                          className="box-handle"
                          data-corner={corner}
                          x={(corner === 0 || corner === 3 ? shown[0] : shown[2]) * size.width - handle / 2}
                          y={(corner < 2 ? shown[1] : shown[3]) * size.height - handle / 2}
                          width={handle}
                          height={handle}
                        />
                      ))}
                  </g>
                )}
              </svg>
            )}
          </div>
        )}
        {picture.kind !== "source" && !picture.loading && <Fallback picture={picture} onLocate={props.onLocate} />}
      </div>
      <div className="box-bar">
        {selectedLine ? (
          <>
            <span className="box-bar-line">
              Line {selectedLine.number}: {selectedLine.text}
            </span>
            <span className="box-bar-hint">{boxBarHint(drawMode, Boolean(boundsOf(overlay[selected!], size)))}</span>
            {(drawMode || !boundsOf(overlay[selected!], size)) && (
              <button type="button" className="secondary-button is-small" onClick={() => props.setDrawMode(!drawMode)}>
                {drawMode ? "Cancel" : "Draw its box"}
              </button>
            )}
          </>
        ) : (
          <>
            <span>Scroll to zoom</span>
            <span>Drag to pan</span>
            {canEditBoxes && <span>Click a line&apos;s box to fix it</span>}
          </>
        )}
      </div>
    </section>
  );
}
