// The viewer's header: back to the Library, the file (its name opens the browser at its folder),
// where it sits and which page shows, and the page's tools.

import type { ReactNode } from "react";

import { folderOfPath } from "../browser/browserRules";

interface Props {
  fileName: string;
  relativePath: string;
  /** Right after the file name: its group dots. */
  nameBadges?: ReactNode;
  page: number;
  pageCount: number | null;
  onBack: () => void;
  onOpenFolder: () => void;
  showHighlights: boolean;
  onToggleHighlights: () => void;
  /** The page's tools between the highlight toggle and the page buttons. */
  tools: ReactNode;
  onPage: (page: number) => void;
}

export function ViewerHeader(props: Props) {
  const folder = folderOfPath(props.relativePath);
  return (
    <header className="viewer-head">
      <button type="button" className="secondary-button is-small" onClick={props.onBack}>
        ← Back
      </button>
      <div className="viewer-title">
        <span className="viewer-name-line">
          <button type="button" className="name-button library-name viewer-file-name" title="Open the file browser at this file's folder" onClick={props.onOpenFolder}>
            {props.fileName}
          </button>
          {props.nameBadges}
        </span>
        <span className="viewer-where">
          {folder && `${folder} · `}
          {props.pageCount === null ? "Loading…" : `Page ${props.page} of ${props.pageCount}`}
        </span>
      </div>
      <div className="viewer-tools">
        <button
          type="button"
          className={`icon-button is-outlined${props.showHighlights ? " is-active" : ""}`}
          title={props.showHighlights ? "Hide search highlights" : "Show search highlights"}
          aria-label={props.showHighlights ? "Hide search highlights" : "Show search highlights"}
          aria-pressed={props.showHighlights}
          onClick={props.onToggleHighlights}
        >
          <svg viewBox="0 0 16 16" width="16" height="16" aria-hidden="true">
            <path d="M2 12.5h5M9.5 2.5l4 4-6 6H3.5v-4z" fill="none" stroke="currentColor" strokeWidth="1.3" />
          </svg>
        </button>
        {props.tools}
        <button type="button" className="icon-button is-outlined" title="Previous page" aria-label="Previous page" disabled={props.page <= 1} onClick={() => props.onPage(props.page - 1)}>
          ‹
        </button>
        <button
          type="button"
          className="icon-button is-outlined"
          title="Next page"
          aria-label="Next page"
          disabled={props.pageCount === null || props.page >= props.pageCount}
          onClick={() => props.onPage(props.page + 1)}
        >
          ›
        </button>
      </div>
    </header>
  );
}
