// The results panel under the Library: the run's progress, the results as a virtual list of
// fixed-height rows in the chosen order, keyboard moves, and the chosen result's page text.

import { useEffect, useRef, useState } from "react";

import { appStore, useAppState } from "../../state/store";
import { ResultPreview } from "./ResultPreview";
import { ResultRow } from "./ResultRow";
import { clearSearch, newSearch, setSort, stopSearch } from "./searchActions";
import { movedRow, nextSort, progressFraction, progressLine, resultsSummary, ROW_HEIGHT, sortMark, visibleRows } from "./searchRules";
import type { LibrarySearchState, SearchSort, SortKey } from "./types";
import { useResultRows } from "./useResultRows";
import { setCurrentResult, useCurrentResult } from "../viewer/currentResult";
import { navigateToResult } from "../viewer/navigation";

const FOCUS_DELAY_MS = 100;
const LIST_HEIGHT = ROW_HEIGHT * 6;

const dialogOpen = () => document.querySelector('[role="dialog"]') !== null;
const typingIn = (target: EventTarget | null) =>
  target instanceof HTMLElement && (target.isContentEditable || ["INPUT", "TEXTAREA", "SELECT"].includes(target.tagName));

function useNow(running: boolean): number {
  const [now, setNow] = useState(Date.now());
  useEffect(() => {
    if (!running) return;
    const timer = setInterval(() => setNow(Date.now()), 1000);
    return () => clearInterval(timer);
  }, [running]);
  return running ? now : Date.now();
}

function Header(props: { state: LibrarySearchState; now: number; minimised: boolean; onToggle: () => void }) {
  const { state } = props;
  const label = props.minimised ? "Expand results" : "Minimize results";
  return (
    <div className="search-results-head">
      <button type="button" className="search-results-title" title={label} onClick={props.onToggle}>
        <strong>"{state.query}"</strong> <span className="library-muted">{resultsSummary(state, props.now)}</span>
      </button>
      <span className="search-results-actions">
        {state.isSearching && (
          <button type="button" className="secondary-button is-small" title="Stop scanning (results so far stay visible)" onClick={stopSearch}>
            Stop
          </button>
        )}
        <button type="button" className="text-button" title="Start a new search in Library" onClick={newSearch}>
          New search
        </button>
        <button type="button" className="text-button" title="Search operator help" onClick={() => appStore().getState().openHelp("searching", "operators")}>
          Search Tips
        </button>
        <button type="button" className="icon-button is-small" title={props.minimised ? "Expand" : "Minimize"} aria-label={label} onClick={props.onToggle}>
          {props.minimised ? "▴" : "▾"}
        </button>
        <button type="button" className="icon-button is-small" title="Close (Esc)" aria-label="Close (Esc)" onClick={clearSearch}>
          ×
        </button>
      </span>
    </div>
  );
}

function Progress({ state, now }: { state: LibrarySearchState; now: number }) {
  return (
    <div className="search-results-progress" role="status">
      <span>{progressLine(state, now)}</span>
      <div className="search-results-bar">
        <div className="search-results-bar-fill" style={{ width: `${Math.max(2, progressFraction(state) * 100)}%` }} />
      </div>
    </div>
  );
}

function Columns({ sort }: { sort: SearchSort }) {
  const column = (key: SortKey, text: string, title: string) => (
    <button type="button" className="search-results-column" title={title} onClick={() => setSort(nextSort(sort, key))}>
      {text}
      {sortMark(sort, key)}
    </button>
  );
  return (
    <div className="search-results-columns" role="row">
      <span />
      {column("fileName", "File", "Click to sort by file name")}
      {column("pageNumber", "Page", "Click to sort by page number")}
      <span className="search-results-column is-plain">Context</span>
    </div>
  );
}

export function LibraryResultsPanel() {
  const state = useAppState((store) => store.librarySearchState);
  const sort = useAppState((store) => store.librarySearchSort) as SearchSort;
  const [minimised, setMinimised] = useState(false);
  const shared = useCurrentResult();
  const current = shared.index;
  const [scrollTop, setScrollTop] = useState(0);
  const list = useRef<HTMLDivElement>(null);
  const panel = useRef<HTMLElement>(null);
  const now = useNow(state?.isSearching ?? false);
  const count = state?.resultCount ?? 0;
  const [first, last] = visibleRows(scrollTop, LIST_HEIGHT, count);
  const rows = useResultRows(state?.resultsVersion ?? 0, state?.isSearching ?? false, sort, first, last);

  // The current row is the shared current result, so it survives the panel moving between the
  // Library tab and the viewer; a new search or order starts without one.
  const orderKey = `${state?.startedAt ?? ""}:${sort.key}:${sort.dir}`;
  useEffect(() => {
    if (shared.orderKey !== orderKey) setCurrentResult({ index: -1, result: null, orderKey });
  }, [orderKey]);
  const setCurrent = (index: number) => {
    const row = rows.row(index);
    if (row) navigateToResult(row, index, orderKey);
    else setCurrentResult({ index, result: null, orderKey });
  };
  // A row chosen before its block arrived opens once it is there.
  const waiting = current >= 0 && !shared.result ? rows.row(current) : undefined;
  useEffect(() => {
    if (waiting) navigateToResult(waiting, current, orderKey);
  }, [waiting]);
  useEffect(() => {
    if (count === 0) return;
    const timer = setTimeout(() => {
      if (!dialogOpen() && !typingIn(document.activeElement)) panel.current?.focus({ preventScroll: true });
    }, FOCUS_DELAY_MS);
    return () => clearTimeout(timer);
  }, [count]);
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (typingIn(event.target) || dialogOpen()) return;
      if (event.key === "Escape") {
        clearSearch();
        return;
      }
      const moved = movedRow(event.key, current, count);
      if (moved === null) return;
      event.preventDefault();
      setCurrent(moved);
      const top = moved * ROW_HEIGHT;
      const box = list.current;
      if (box && (top < box.scrollTop || top + ROW_HEIGHT > box.scrollTop + box.clientHeight)) box.scrollTop = top - ROW_HEIGHT * 2;
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [current, count]);

  if (!state) return null;
  if (!state.isSearching && count === 0) {
    return (
      <section className="search-results-panel card is-empty" aria-label="Search results">
        <p>No results found for "{state.query}" - try different keywords or use wildcards (*, ?)</p>
        <button type="button" className="icon-button is-small" title="Close (Esc)" aria-label="Close (Esc)" onClick={clearSearch}>
          ×
        </button>
      </section>
    );
  }
  const drawn = [];
  for (let index = first; index < last; index += 1) {
    drawn.push(
      <ResultRow key={index} index={index} result={rows.row(index)} current={index === current} style={{ top: index * ROW_HEIGHT, height: ROW_HEIGHT }} onOpen={setCurrent} />,
    );
  }
  return (
    <section className="search-results-panel card" aria-label="Search results" tabIndex={-1} ref={panel}>
      <Header state={state} now={now} minimised={minimised} onToggle={() => setMinimised(!minimised)} />
      {state.isSearching && <Progress state={state} now={now} />}
      {!minimised && (
        <div className="search-results-body">
          <div className="search-results-list-column">
            <Columns sort={sort} />
            <div className="search-results-list" ref={list} style={{ height: LIST_HEIGHT }} onScroll={(event) => setScrollTop(event.currentTarget.scrollTop)} role="grid" aria-rowcount={count}>
              <div className="search-results-spacer" style={{ height: count * ROW_HEIGHT }}>
                {drawn}
              </div>
            </div>
            <div className="search-results-foot">
              <button type="button" className="text-button" disabled={current <= 0} onClick={() => setCurrent(movedRow("ArrowUp", current, count) ?? current)}>
                Previous (↑)
              </button>
              <span>{count === 0 ? "0 of 0" : `${current + 1 > 0 ? current + 1 : 0} of ${count}`}</span>
              <button type="button" className="text-button" disabled={current >= count - 1} onClick={() => setCurrent(movedRow("ArrowDown", current, count) ?? current)}>
                Next (↓)
              </button>
              <span className="library-muted">Use ↑↓ arrows to navigate</span>
            </div>
          </div>
          <ResultPreview result={current >= 0 ? rows.row(current) : undefined} />
        </div>
      )}
    </section>
  );
}
