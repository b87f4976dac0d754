// The drop zone of the New screen: drop a folder (or files) from the desktop, or pick them.
// The host takes the drop itself and sends the paths as "qm:drop"; dragging over still reaches
// the page, which lights the zone.

import { useCallback, useEffect, useRef, useState } from "react";

import { bridge } from "../bootstrap/bridge";
import { landsIn, parseDropPayload, type DropPayload } from "./dropRules";

export interface DropZoneProps {
  scanning: boolean;
  /** Smaller once the queue holds documents, so the queue stays in view. */
  compact: boolean;
  onDrop: (payload: DropPayload) => void;
  selectFolder: () => void;
  selectFiles: () => void;
}

function useHostDrops(zone: React.RefObject<HTMLElement>, onDrop: (payload: DropPayload) => void, done: () => void) {
  const latest = useRef(onDrop);
  latest.current = onDrop;
  useEffect(
    () =>
      bridge().onHostEvent("qm:drop", (value) => {
        done();
        const payload = parseDropPayload(value);
        const element = zone.current;
        if (!payload || !element || !landsIn(payload, element.getBoundingClientRect())) return;
        latest.current(payload);
      }),
    [zone, done],
  );
}

export function DropZone({ scanning, compact, onDrop, selectFolder, selectFiles }: DropZoneProps) {
  const zone = useRef<HTMLElement>(null);
  const [over, setOver] = useState(false);
  const depth = useRef(0);
  const endDrag = useCallback(() => {
    depth.current = 0;
    setOver(false);
  }, []);
  useHostDrops(zone, onDrop, endDrag);

  const carriesFiles = (event: React.DragEvent) => event.dataTransfer.types.includes("Files");
  return (
    <section
      ref={zone}
      className={`drop-zone${over ? " is-over" : ""}${compact ? " is-compact" : ""}`}
      aria-label="Drop zone"
      onDragEnter={(event) => {
        if (!carriesFiles(event)) return;
        event.preventDefault();
        depth.current += 1;
        setOver(true);
      }}
      onDragOver={(event) => {
        if (!carriesFiles(event)) return;
        event.preventDefault();
        event.dataTransfer.dropEffect = "copy";
      }}
      onDragLeave={() => {
        depth.current = Math.max(0, depth.current - 1);
        if (depth.current === 0) setOver(false);
      }}
      onDrop={(event) => {
        // The host delivers the paths; the page's own drop carries no paths.
        event.preventDefault();
        endDrag();
      }}
    >
      <div className="drop-zone-icon" aria-hidden="true">
        <svg viewBox="0 0 24 24" width="30" height="30">
          <path
            d="M3 7.5A1.5 1.5 0 0 1 4.5 6h4.4l1.8 2h8.8A1.5 1.5 0 0 1 21 9.5v8a1.5 1.5 0 0 1-1.5 1.5h-15A1.5 1.5 0 0 1 3 17.5z"
            fill="none"
            stroke="currentColor"
            strokeWidth="1.5"
            strokeLinejoin="round"
          />
        </svg>
      </div>
      {over ? (
        <p className="drop-zone-title">Drop folder here</p>
      ) : scanning ? (
        <p className="drop-zone-title" role="status">
          Scanning folder...
        </p>
      ) : (
        <>
          <p className="drop-zone-title">Drop folder here</p>
          <p className="drop-zone-text">Drag a folder containing your images or PDFs</p>
          <p className="drop-zone-or">or</p>
          <div className="drop-zone-buttons">
            <button type="button" className="primary-button" onClick={selectFolder}>
              Select Folder
            </button>
            <button type="button" className="secondary-button" onClick={selectFiles}>
              Select Files
            </button>
          </div>
          <p className="drop-zone-tip">Pro tip: Selecting a folder enables full-res editing and exports automatically</p>
        </>
      )}
    </section>
  );
}
