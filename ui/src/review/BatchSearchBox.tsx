// The search box of the editor's header: Enter searches this batch (at least 3 characters),
// Escape empties it, nothing searches while typing. "Advanced" builds a query from fields with
// the library search's panel (the core writes the query).

import { useState } from "react";

import { AdvancedSearchToggle } from "../library/search/AdvancedSearchToggle";
import "../library/search/search.css";
import { MIN_QUERY_LENGTH } from "./editorRules";

export function BatchSearchBox(props: {
  initial: string;
  searching: boolean;
  onSearch: (query: string) => void;
  /** My Transcriptions searches every batch with the same box. */
  placeholder?: string;
}) {
  const placeholder = props.placeholder ?? "Search this batch...";
  const [text, setText] = useState(props.initial);
  const [error, setError] = useState<string | null>(null);
  const submit = (typed = text) => {
    const query = typed.trim();
    if (!query) return;
    if (query.length < MIN_QUERY_LENGTH) {
      setError(`Enter at least ${MIN_QUERY_LENGTH} characters`);
      return;
    }
    props.onSearch(query);
  };
  return (
    <div className="batch-search-bar">
      <div className="batch-search">
        <input
          type="text"
          className="input"
          value={text}
          placeholder={placeholder}
          aria-label={placeholder.replace(/\.+$/, "")}
          disabled={props.searching}
          onChange={(event) => {
            setText(event.target.value);
            setError(null);
          }}
          onKeyDown={(event) => {
            if (event.key === "Enter") submit();
            if (event.key === "Escape") {
              setText("");
              setError(null);
              event.currentTarget.blur();
            }
          }}
        />
        {text && !props.searching && (
          <button type="button" className="icon-button batch-search-clear" title="Clear" aria-label="Clear" onClick={() => setText("")}>
            ×
          </button>
        )}
        {error && (
          <p className="field-hint batch-search-error" role="alert">
            {error}
          </p>
        )}
      </div>
      <AdvancedSearchToggle
        small
        disabled={props.searching}
        onApply={(query) => {
          setText(query);
          submit(query);
        }}
      />
    </div>
  );
}
