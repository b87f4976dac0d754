// The results of a search, in place of the bottom bar: the query and its count, the matches with
// their context (the matched words marked), and stepping through them.

import { MarkedContext } from "./MarkedContext";
import { SearchTips } from "./SearchTips";
import { noResultsMessage, resultsCount, resultsNumber } from "./editorRules";
import type { SearchState } from "./useBatchSearch";

export interface SearchResultsPanelProps {
  search: SearchState;
  onSelect: (index: number) => void;
  onClose: () => void;
  onNewSearch: () => void;
}

export function SearchResultsPanel({ search, onSelect, onClose, onNewSearch }: SearchResultsPanelProps) {
  const count = search.results.length;
  const shown = resultsNumber(count, search.capped);
  const global = search.scope === "global";
  return (
    <section className="card is-flush search-panel" aria-label="Search results">
      <header className="search-panel-head">
        <span className="search-panel-title">
          &ldquo;{search.query}&rdquo; {global ? "in All Batches" : "in this batch"} - {resultsCount(count, search.capped)}
        </span>
        <button type="button" className="text-button is-small" title="Start a new search in My Transcriptions" onClick={onNewSearch}>
          New search
        </button>
        <SearchTips />
        <button type="button" className="icon-button" title="Close search (Esc)" aria-label="Close search (Esc)" onClick={onClose}>
          ×
        </button>
      </header>
      {count === 0 ? (
        <p className="search-panel-empty">{noResultsMessage(search.query)}</p>
      ) : (
        <>
          <div className={`search-table${global ? " is-global" : ""}`} role="table">
            <div className="search-row is-head" role="row">
              {global && <span role="columnheader">Batch</span>}
              <span role="columnheader" />
              <span role="columnheader">File</span>
              <span role="columnheader">Context</span>
            </div>
            <div className="search-rows">
              {search.results.map((hit, index) => (
                <button
                  type="button"
                  key={`${hit.batchId}-${hit.fileId}-${hit.matchStart}`}
                  role="row"
                  className={`search-row${index === search.currentResultIndex ? " is-current" : ""}`}
                  onClick={() => onSelect(index)}
                >
                  {global && (
                    <span role="cell" className="search-batch">
                      {hit.batchName}
                    </span>
                  )}
                  <span role="cell" className="search-thumb">
                    {hit.thumbnail && <img src={hit.thumbnail} alt="" />}
                  </span>
                  <span role="cell" className="search-file">
                    {hit.fileName}
                  </span>
                  <span role="cell" className="search-context">
                    <MarkedContext context={hit.context} />
                  </span>
                </button>
              ))}
            </div>
          </div>
          <footer className="search-panel-foot">
            <button type="button" className="text-button is-small" disabled={search.currentResultIndex === 0} onClick={() => onSelect(search.currentResultIndex - 1)}>
              Previous result (↑)
            </button>
            <span>
              {search.currentResultIndex + 1} of {shown}
            </span>
            <button type="button" className="text-button is-small" disabled={search.currentResultIndex >= count - 1} onClick={() => onSelect(search.currentResultIndex + 1)}>
              Next result (↓)
            </button>
            <span className="field-hint">Use ↑↓ arrows to navigate</span>
          </footer>
        </>
      )}
    </section>
  );
}
