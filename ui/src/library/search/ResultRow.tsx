// One row of the results list: source icon, file and folder, page, and the snippet with the
// match highlighted.

import type { CSSProperties } from "react";

import { GroupDots } from "../../groups/GroupDots";
import { folderOf, rowParts } from "./searchRules";
import type { LibrarySearchResult } from "./types";

function SourceIcon({ cleanup }: { cleanup: boolean }) {
  return cleanup ? (
    <svg viewBox="0 0 16 16" width="15" height="15" aria-label="AI clean-up" role="img">
      <path d="M8 1.5l1.4 3.6L13 6.5 9.4 7.9 8 11.5 6.6 7.9 3 6.5l3.6-1.4zM12.5 10l.7 1.8 1.8.7-1.8.7-.7 1.8-.7-1.8-1.8-.7 1.8-.7z" fill="currentColor" />
    </svg>
  ) : (
    <svg viewBox="0 0 16 16" width="15" height="15" aria-label="OCR text" role="img">
      <path d="M4 1.5h5.5L13 5v9.5H4zM9.5 1.5V5H13M6 8h5M6 10.5h5" fill="none" stroke="currentColor" strokeWidth="1.2" />
    </svg>
  );
}

export function ResultRow(props: { index: number; result: LibrarySearchResult | undefined; current: boolean; style: CSSProperties; onOpen: (index: number) => void }) {
  const { result } = props;
  if (!result) return <div className="result-row is-loading" style={props.style} aria-hidden="true" />;
  const folder = folderOf(result.relativePath);
  return (
    <div
      className={props.current ? "result-row is-current" : "result-row"}
      style={props.style}
      title={result.relativePath}
      role="row"
      aria-selected={props.current}
      onClick={() => props.onOpen(props.index)}
    >
      <span className={`result-icon is-${result.source}`}>
        <SourceIcon cleanup={result.source === "cleanup"} />
      </span>
      <span className="result-file">
        <span className="result-name">
          {result.fileName}
          <GroupDots libraryId={result.libraryId} docHash={result.docHash} />
        </span>
        {folder && <span className="result-folder">{folder}</span>}
      </span>
      <span className="result-page">{result.pageNumber}</span>
      <span className="result-context">
        {rowParts(result.context).map((part, index) => (part.marked ? <mark key={index}>{part.text}</mark> : <span key={index}>{part.text}</span>))}
      </span>
    </div>
  );
}
