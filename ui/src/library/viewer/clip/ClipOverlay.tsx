// The clip regions over the page: a drag on the page draws one, a drag on a region moves it, its
// corner handles resize it. Positions are page points; the overlay scales them by the zoom.

import { useRef, useState } from "react";

import { movedRegion, newRegionId, regionBetween, resizedRegion, type ClipRegion } from "./clipRules";

interface Props {
  regions: ClipRegion[];
  onChange: (regions: ClipRegion[]) => void;
  pageWidth: number;
  pageHeight: number;
  zoom: number;
  showGrid: boolean;
}

type Drag =
  | { kind: "draw"; from: { x: number; y: number } }
  | { kind: "move"; id: string; from: { x: number; y: number }; start: ClipRegion }
  | { kind: "resize"; id: string; fixed: { x: number; y: number }; start: ClipRegion };

const CORNERS = ["nw", "ne", "se", "sw"] as const;

function opposite(region: ClipRegion, corner: (typeof CORNERS)[number]) {
  return {
    x: corner === "nw" || corner === "sw" ? region.x + region.width : region.x,
    y: corner === "nw" || corner === "ne" ? region.y + region.height : region.y,
  };
}

export function ClipOverlay({ regions, onChange, pageWidth, pageHeight, zoom, showGrid }: Props) {
  const surface = useRef<HTMLDivElement>(null);
  const [drawing, setDrawing] = useState<Omit<ClipRegion, "id"> | null>(null);

  const pointAt = (event: { clientX: number; clientY: number }) => {
    const rect = surface.current!.getBoundingClientRect();
    return { x: (event.clientX - rect.left) / zoom, y: (event.clientY - rect.top) / zoom };
  };

  const onPointerDown = (event: React.PointerEvent) => {
    if (event.button !== 0) return;
    // The page under the overlay must not pan while a clip is drawn or moved.
    event.stopPropagation();
    event.preventDefault();
    const target = event.target as HTMLElement;
    const id = target.closest<HTMLElement>("[data-region]")?.dataset.region;
    const corner = target.dataset.corner as (typeof CORNERS)[number] | undefined;
    const region = regions.find((candidate) => candidate.id === id);
    let drag: Drag = { kind: "draw", from: pointAt(event) };
    if (region && corner) drag = { kind: "resize", id: region.id, fixed: opposite(region, corner), start: region };
    else if (region) drag = { kind: "move", id: region.id, from: pointAt(event), start: region };

    const move = (moved: PointerEvent) => {
      const at = pointAt(moved);
      if (drag.kind === "draw") setDrawing(regionBetween(drag.from, at, pageWidth, pageHeight));
      else if (drag.kind === "move") {
        const next = movedRegion(drag.start, at.x - drag.from.x, at.y - drag.from.y, pageWidth, pageHeight);
        onChange(regions.map((r) => (r.id === drag.start.id ? next : r)));
      } else {
        const next = resizedRegion(drag.start, drag.fixed, at, pageWidth, pageHeight);
        onChange(regions.map((r) => (r.id === drag.start.id ? next : r)));
      }
    };
    const end = (ended: PointerEvent) => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", end);
      setDrawing(null);
      if (drag.kind !== "draw") return;
      const made = regionBetween(drag.from, pointAt(ended), pageWidth, pageHeight);
      if (made) onChange([...regions, { ...made, id: newRegionId() }]);
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", end);
  };

  const box = (region: Omit<ClipRegion, "id">) => ({
    left: region.x * zoom,
    top: region.y * zoom,
    width: region.width * zoom,
    height: region.height * zoom,
  });
  return (
    <div className={`clip-overlay${showGrid ? " has-grid" : ""}`} ref={surface} onPointerDown={onPointerDown}>
      {regions.map((region, index) => (
        <div key={region.id} className={`clip-region${region.isHeader ? " is-header" : ""}`} data-region={region.id} style={box(region)}>
          <span className="clip-region-label">{region.isHeader ? `#${index + 1} · Header` : `#${index + 1}`}</span>
          {CORNERS.map((corner) => (
            <span key={corner} className={`clip-handle is-${corner}`} data-corner={corner} />
          ))}
        </div>
      ))}
      {drawing && <div className="clip-region is-drawing" style={box(drawing)} />}
    </div>
  );
}
