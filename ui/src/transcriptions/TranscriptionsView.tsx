// My Transcriptions: every saved batch with its state, progress and cost, where the user opens,
// exports, resumes, renames, deletes and stops batches, and searches the text of all of them.

import { useMemo, useState } from "react";

import { BatchSearchBox } from "../review/BatchSearchBox";
import { noResultsMessage } from "../review/editorRules";
import { appStore, useAppState } from "../state/store";
import { BatchRowView } from "./BatchRowView";
import { deleteSeveral, searchAllBatches } from "./transcriptionsActions";
import { clickSelection, keepListed, type Selection } from "./transcriptionsRules";
import { useTranscriptions } from "./useTranscriptions";
import "./transcriptions.css";

function openNewScreen() {
  appStore().getState().setView("queue");
}

/** Without a working folder, or without batches: one line and the way to the New screen. */
function EmptyState({ text, action }: { text: string; action: string }) {
  return (
    <section className="card transcriptions-empty">
      <p>{text}</p>
      <button type="button" className="primary-button" onClick={openNewScreen}>
        {action}
      </button>
    </section>
  );
}

function RefreshIcon() {
  return (
    <svg viewBox="0 0 24 24" width="16" height="16" fill="none" stroke="currentColor" strokeWidth="2" strokeLinecap="round" aria-hidden="true">
      <path d="M20 11a8 8 0 1 0-2.3 5.7" />
      <path d="M20 4v7h-7" />
    </svg>
  );
}

export function TranscriptionsView() {
  const hasFolder = useAppState((state) => state.hasWorkingDirectory);
  const initialQuery = useAppState((state) =>
    state.searchState?.scope === "global" ? state.searchState.query : state.lastSearchQueries.global,
  );
  const { listing, loading, reload } = useTranscriptions();
  const [selection, setSelection] = useState<Selection>({ selected: new Set(), anchor: null });
  const [searching, setSearching] = useState(false);
  const [notFound, setNotFound] = useState<string | null>(null);
  const ids = useMemo(() => listing?.rows.map((row) => row.id) ?? [], [listing]);
  const shown = useMemo(() => keepListed(selection, ids), [selection, ids]);

  if (!hasFolder) return <EmptyState text="No working directory selected" action="Set up working folder" />;

  const search = async (query: string) => {
    setSearching(true);
    setNotFound(null);
    const results = await searchAllBatches(query);
    setSearching(false);
    if (results && results.length === 0) setNotFound(query);
  };
  const dismiss = () => {
    setNotFound(null);
    appStore().setState({ searchState: null });
  };
  const deleteSelected = async () => {
    if (!(await deleteSeveral([...shown.selected]))) return;
    setSelection({ selected: new Set(), anchor: null });
    void reload();
  };

  return (
    <section className="transcriptions" aria-label="My Transcriptions">
      <header className="transcriptions-head">
        <button type="button" className="icon-button is-outlined" title="New Transcription" aria-label="Back" onClick={openNewScreen}>
          ←
        </button>
        <div className="transcriptions-title">
          <h1>My Transcriptions</h1>
          {listing && <span className="transcriptions-usage">{listing.usage.text}</span>}
        </div>
        <BatchSearchBox
          initial={initialQuery}
          searching={searching}
          placeholder="Search all transcriptions..."
          onSearch={(query) => void search(query)}
        />
        {shown.selected.size > 0 && (
          <button type="button" className="danger-button is-small" onClick={() => void deleteSelected()}>
            Delete ({shown.selected.size})
          </button>
        )}
        <button type="button" className="icon-button is-outlined" title="Refresh" aria-label="Refresh" disabled={loading} onClick={() => void reload()}>
          <RefreshIcon />
        </button>
      </header>
      {notFound !== null && (
        <div className="callout transcriptions-notice" role="status">
          <span>{noResultsMessage(notFound)}</span>
          <button type="button" className="icon-button" title="Dismiss" aria-label="Dismiss" onClick={dismiss}>
            ×
          </button>
        </div>
      )}
      {listing && listing.rows.length === 0 && <EmptyState text="No saved batches yet" action="Start your first batch" />}
      {listing && listing.rows.length > 0 && (
        <ul className="card is-flush batch-rows" aria-label="Saved batches">
          {listing.rows.map((row) => (
            <BatchRowView
              key={row.id}
              row={row}
              selected={shown.selected.has(row.id)}
              onToggle={(shift) => setSelection(clickSelection(shown, ids, row.id, shift))}
              reload={() => void reload()}
            />
          ))}
        </ul>
      )}
      {listing && listing.damaged.length > 0 && (
        <section className="card transcriptions-damaged" aria-label="Damaged batches">
          <h2 className="section-title">Damaged batches</h2>
          <ul>
            {listing.damaged.map((batch) => (
              <li key={batch.id}>
                <strong>{batch.id}</strong> — {batch.reason}
              </li>
            ))}
          </ul>
        </section>
      )}
    </section>
  );
}
