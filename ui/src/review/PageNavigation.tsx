// The bottom bar: previous and next page, the filmstrip of thumbnails and its toggle.

import type { PageRecord } from "./types";

export interface PageNavigationProps {
  pages: PageRecord[];
  index: number;
  filmstrip: boolean;
  setFilmstrip: (open: boolean) => void;
  goTo: (index: number) => void;
}

export function PageNavigation({ pages, index, filmstrip, setFilmstrip, goTo }: PageNavigationProps) {
  return (
    <div className="page-nav">
      <div className="page-nav-bar">
        <button type="button" className="secondary-button is-small" disabled={index === 0} aria-label="Previous page" onClick={() => goTo(index - 1)}>
          ‹ Previous
        </button>
        <span className="field-hint">Use arrow keys to navigate</span>
        <button type="button" className="secondary-button is-small" disabled={index >= pages.length - 1} aria-label="Next page" onClick={() => goTo(index + 1)}>
          Next ›
        </button>
        <button type="button" className="text-button is-small page-nav-strip" title="Toggle thumbnail strip" onClick={() => setFilmstrip(!filmstrip)}>
          {filmstrip ? "Hide Filmstrip" : "View Filmstrip"}
        </button>
      </div>
      {filmstrip && (
        <div className="filmstrip" role="list">
          {pages.map((page, i) => (
            <button
              type="button"
              role="listitem"
              key={page.fileId}
              className={`filmstrip-item${i === index ? " is-current" : ""}`}
              title={page.fileName}
              onClick={() => goTo(i)}
            >
              {page.thumbnail ? <img src={page.thumbnail} alt={page.fileName} /> : <span>{i + 1}</span>}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}
