// The Library tab's search bar: the scope picker, the search box (Enter runs at least three
// characters, Escape empties it, nothing searches while typing) and the Advanced Search panel.

import { useEffect, useState } from "react";

import { appStore, useAppState } from "../../state/store";
import { AdvancedSearchToggle } from "./AdvancedSearchToggle";
import { ScopePicker } from "./ScopePicker";
import { runSearch } from "./searchActions";
import { MIN_QUERY_LENGTH, restoreScope, searchPlaceholder } from "./searchRules";
import type { ScopeSelection } from "./types";

function useScope(): [ScopeSelection, (selection: ScopeSelection) => void] {
  const libraries = useAppState((state) => state.libraries) ?? [];
  const [selection, setSelection] = useState<ScopeSelection>(() =>
    restoreScope(appStore().getState().lastLibrarySearchScope, libraries),
  );
  const known = libraries.map((library) => library.id).join(",");
  useEffect(() => {
    setSelection(restoreScope(appStore().getState().lastLibrarySearchScope, appStore().getState().libraries ?? []));
  }, [known]);
  // The current library follows the selection: the single chosen library, or none.
  useEffect(() => {
    const state = appStore().getState();
    const current = selection.libraryIds.length === 1 ? selection.libraryIds[0] : null;
    if (state.currentLibraryId !== current) state.setCurrentLibraryId(current);
  }, [selection]);
  return [selection, setSelection];
}

export function LibrarySearchBar() {
  const libraries = useAppState((state) => state.libraries) ?? [];
  const running = useAppState((state) => state.librarySearchState?.isSearching ?? false);
  const [selection, setSelection] = useScope();
  const [text, setText] = useState(
    () => appStore().getState().librarySearchState?.query ?? appStore().getState().lastSearchQueries.library,
  );
  const [error, setError] = useState<string | null>(null);

  const submit = (query: string) => {
    const trimmed = query.trim();
    if (!trimmed) return;
    if (trimmed.length < MIN_QUERY_LENGTH) {
      setError(`Enter at least ${MIN_QUERY_LENGTH} characters`);
      return;
    }
    void runSearch(trimmed, selection);
  };
  const reset = () => {
    setSelection({ libraryIds: libraries.map((library) => library.id), subfoldersByLibrary: {} });
    appStore().setState({ lastLibrarySearchScope: null });
  };

  return (
    <div className="library-search-bar">
      <ScopePicker libraries={libraries} selection={selection} onChange={setSelection} onReset={reset} />
      <div className="library-search-box">
        <input
          type="text"
          className="input"
          value={text}
          placeholder={searchPlaceholder(selection)}
          aria-label="Search the Library"
          disabled={running}
          onChange={(event) => {
            setText(event.target.value);
            setError(null);
          }}
          onKeyDown={(event) => {
            if (event.key === "Enter") submit(text);
            if (event.key === "Escape") {
              setText("");
              setError(null);
              event.currentTarget.blur();
            }
          }}
        />
        {text && !running && (
          <button type="button" className="icon-button is-small library-search-clear" title="Clear" aria-label="Clear" onClick={() => setText("")}>
            ×
          </button>
        )}
        {error && (
          <p className="field-hint library-search-error" role="alert">
            {error}
          </p>
        )}
      </div>
      <button
        type="button"
        className="icon-button"
        title="Search operator help"
        aria-label="Search operator help"
        onClick={() => appStore().getState().openHelp("searching", "operators")}
      >
        ?
      </button>
      <AdvancedSearchToggle
        onApply={(query) => {
          setText(query);
          submit(query);
        }}
      />
    </div>
  );
}
