// The Library tab: registered folders of OCR'd PDFs, one row each, and "Add Folder".

import { useEffect } from "react";

import { GroupsTab } from "../groups/GroupsTab";
import { LibraryTabs } from "../groups/LibraryTabs";
import { useAppState } from "../state/store";
import { CleanupSummaryCards } from "./batchcleanup/CleanupSummaryCards";
import { addFolder, reload } from "./libraryActions";
import { LibraryRow } from "./LibraryRow";
import { LibraryResultsPanel } from "./search/LibraryResultsPanel";
import { LibrarySearchBar } from "./search/LibrarySearchBar";
import { syncSearch } from "./search/searchActions";
import "./library.css";
import "./search/search.css";

function Rows() {
  const libraries = useAppState((state) => state.libraries);
  if (libraries === null) return <p className="library-muted">Loading…</p>;
  if (libraries.length === 0) {
    return (
      <div className="card library-empty">
        <h3 className="section-title">No library folders yet</h3>
        <p className="library-muted">Add a folder of OCR'd PDFs (e.g. an external SSD) to start searching across them.</p>
      </div>
    );
  }
  return (
    <ul className="library-rows" aria-label="Libraries">
      {libraries.map((library) => (
        <LibraryRow key={library.id} library={library} />
      ))}
    </ul>
  );
}

export function LibraryView() {
  const hasFolder = useAppState((state) => state.hasWorkingDirectory);
  const folderName = useAppState((state) => state.workingDirectoryName);
  // Keyed on the view rather than on mounting: going to another tab and straight back keeps this
  // screen mounted through the fade, and it must still read the list again, which quillmark-cli
  // or another window may have changed meanwhile. Coming back to the window reads it too.
  const shown = useAppState((state) => state.view) === "library";
  const onGroups = useAppState((state) => state.libraryTab) === "groups";
  useEffect(() => {
    if (!hasFolder || !shown) return;
    void reload();
    void syncSearch();
    const onFocus = () => void reload();
    window.addEventListener("focus", onFocus);
    return () => window.removeEventListener("focus", onFocus);
  }, [hasFolder, folderName, shown]);

  return (
    <section className="library-view" data-view="library">
      <header className="library-head">
        <div>
          <h2 className="library-title">Library</h2>
          <p className="library-muted">Search across folders of OCR'd PDFs.</p>
        </div>
        {hasFolder && !onGroups && (
          <button type="button" className="primary-button" onClick={() => void addFolder()}>
            Add Folder
          </button>
        )}
      </header>
      {hasFolder && <CleanupSummaryCards />}
      {hasFolder && <LibraryTabs />}
      {hasFolder && !onGroups && <LibrarySearchBar />}
      {hasFolder ? onGroups ? <GroupsTab /> : <Rows /> : <p className="library-muted">Select a working folder first to use the Library.</p>}
      {hasFolder && <LibraryResultsPanel />}
    </section>
  );
}
