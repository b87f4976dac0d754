// The page itself, inside the viewer's scrolling view: the host's image of it at the current
// zoom, the search matches drawn over it, and the current match scrolled into view (centred
// across, its middle 300 pixels from the top).

import { useEffect, useState } from "react";

import { ClipOverlay } from "./clip/ClipOverlay";
import type { ClipRegion } from "./clip/clipRules";
import type { PageZoom } from "./usePageZoom";
import type { PageMatch } from "./useHighlights";
import { highlightRect, libraryPageUrl, MATCH_TOP_OFFSET, unionRect } from "./viewerRules";

interface Props {
  /** Counts changes of the PDF on disk, so a written-back page is drawn again. */
  revision: number;
  libraryId: string;
  relativePath: string;
  page: number;
  pageWidth: number;
  pageHeight: number;
  zoom: PageZoom;
  matches: PageMatch[];
  showHighlights: boolean;
  /** The match of the current search result, when it is on this page. */
  currentStart: number | null;
  /** Clip mode: the regions drawn over the page, and the page turned beneath them. */
  clip: { regions: ClipRegion[]; onChange: (regions: ClipRegion[]) => void; rotation: number; showGrid: boolean } | null;
}

/** The view's padding around the page, in pixels. */
const PAD = 16;

export function PageView(props: Props) {
  const { zoom, pageWidth, pageHeight } = props;
  const scale = zoom.zoom;
  const url = `${libraryPageUrl(props.libraryId, props.relativePath, props.page)}&v=${props.revision}`;
  const [failed, setFailed] = useState<string | null>(null);
  const [loaded, setLoaded] = useState(false);
  useEffect(() => {
    setFailed(null);
    setLoaded(false);
  }, [url]);

  const current = props.matches.find((match) => match.matchStart === props.currentStart);
  const currentKey = current ? `${props.page}:${current.matchStart}:${current.boxes.length}` : "";
  useEffect(() => {
    const view = zoom.viewRef.current;
    if (!current || !view) return;
    const union = unionRect(current.boxes.map((box) => highlightRect(box, pageHeight)));
    if (!union) return;
    view.scrollTo({
      left: PAD + (union.left + union.width / 2) * scale - view.clientWidth / 2,
      top: PAD + (union.top + union.height / 2) * scale - MATCH_TOP_OFFSET,
      behavior: "smooth",
    });
  }, [currentKey]);

  return (
    <>
      {failed ? (
        <p className="callout is-error viewer-render-error">{failed}</p>
      ) : (
        <div className="viewer-page" style={{ width: pageWidth * scale, height: pageHeight * scale, margin: PAD }}>
          <img
            className="viewer-page-image"
            src={url}
            alt={`Page ${props.page}`}
            draggable={false}
            style={props.clip && props.clip.rotation !== 0 ? { transform: `rotate(${props.clip.rotation}deg)` } : undefined}
            onLoad={() => setLoaded(true)}
            onError={() => setFailed(`Could not render page ${props.page}.`)}
          />
          {!loaded && <span className="spinner viewer-page-spinner" aria-label="Loading page" />}
          {props.showHighlights &&
            props.matches.flatMap((match) =>
              match.boxes.map((box, index) => {
                const rect = highlightRect(box, pageHeight);
                const isCurrent = match.matchStart === props.currentStart;
                return (
                  <span
                    key={`${match.matchStart}-${index}`}
                    className={`viewer-highlight${isCurrent ? " is-current" : ""}`}
                    data-match={match.matchStart}
                    style={{ left: rect.left * scale, top: rect.top * scale, width: rect.width * scale, height: rect.height * scale }}
                  />
                );
              }),
            )}
          {props.clip && (
            <ClipOverlay
              regions={props.clip.regions}
              onChange={props.clip.onChange}
              pageWidth={pageWidth}
              pageHeight={pageHeight}
              zoom={scale}
              showGrid={props.clip.showGrid}
            />
          )}
        </div>
      )}
    </>
  );
}
