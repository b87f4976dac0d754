// The "library-browse" view: drill down through a library's folders, see which PDFs are cleaned,
// select folders and files, and open a file in the viewer.

import { useEffect, useState } from "react";

import { invoke } from "../../bootstrap/bridge";
import { useAppState, appStore } from "../../state/store";
import { browseTargetOf, openBrowser, openViewer } from "../viewer/navigation";
import type { BrowseFileRow } from "../viewer/types";
import { AddSelectionToGroupButton } from "../../groups/AddToGroupButtons";
import { selectedFiles, selectedFolderCount } from "../../groups/groupRules";
import { BrowserProgress } from "./BrowserProgress";
import { BrowserRows } from "./BrowserRows";
import { BrowserCleanupActions } from "../batchcleanup/BrowserCleanupActions";
import { CleanupSummaryCards } from "../batchcleanup/CleanupSummaryCards";
import { clearBrowserSelection, useBrowserSelection } from "./browserSelection";
import { useBrowseListing, type Listing } from "./useBrowseListing";
import "../library.css";
import "./browser.css";

function Breadcrumbs({ libraryId, libraryName, subpath }: { libraryId: string; libraryName: string; subpath: string }) {
  const steps = subpath === "" ? [] : subpath.split("/");
  const crumbs = [{ label: libraryName || "Library", subpath: "" }, ...steps.map((step, index) => ({ label: step, subpath: steps.slice(0, index + 1).join("/") }))];
  return (
    <nav className="browser-crumbs" aria-label="Folder path">
      {crumbs.map((crumb, index) => {
        const last = index === crumbs.length - 1;
        return (
          <span key={crumb.subpath} className="browser-crumb">
            {index > 0 && <span className="browser-crumb-gap">/</span>}
            {last ? (
              <span className="browser-crumb-current">{crumb.label}</span>
            ) : (
              <button type="button" className="link-button" onClick={() => openBrowser(libraryId, crumb.subpath)}>
                {crumb.label}
              </button>
            )}
          </span>
        );
      })}
    </nav>
  );
}

function PermissionCard({ libraryId, name, onGranted }: { libraryId: string; name: string; onGranted: () => void }) {
  const [failure, setFailure] = useState<string | null>(null);
  const grant = async () => {
    try {
      if ((await invoke("library_grant", { id: libraryId })).granted) onGranted();
    } catch (error) {
      setFailure(`Could not grant access to "${name}": ${error instanceof Error ? error.message : String(error)}`);
    }
  };
  return (
    <div className="card browser-error" role="alert">
      <h3 className="section-title">Permission needed to read "{name}".</h3>
      <p className="library-muted">Select this library's folder to grant access. You only need to do this once.</p>
      <div className="browser-error-actions">
        <button type="button" className="primary-button" onClick={() => void grant()}>
          Grant Access…
        </button>
        <button type="button" className="link-button" onClick={() => appStore().getState().openHelp("library", "folder-access")}>
          Why does this happen?
        </button>
      </div>
      {failure && <p className="callout is-error">{failure}</p>}
    </div>
  );
}

function Body({ listing, libraryId, libraryName, subpath, reload }: { listing: Listing; libraryId: string; libraryName: string; subpath: string; reload: () => void }) {
  if (listing.needsPermission) return <PermissionCard libraryId={libraryId} name={libraryName} onGranted={reload} />;
  if (listing.error) return <p className="callout is-error browser-message">{listing.error}</p>;
  const empty = listing.subfolders.length === 0 && listing.files.length === 0;
  if (empty && listing.phase === "scanning") return <p className="library-muted browser-message">Scanning…</p>;
  if (empty) return <p className="library-muted browser-message">This folder is empty.</p>;
  const openFile = (file: BrowseFileRow) =>
    openViewer({ libraryId, docHash: file.docHash, relativePath: file.relativePath, fileName: file.name, pageNumber: 1, sourceFolderSubpath: subpath });
  return (
    <BrowserRows
      libraryId={libraryId}
      subfolders={listing.subfolders}
      files={listing.files}
      status={listing.status}
      onOpenFolder={(next) => openBrowser(libraryId, next)}
      onOpenFile={openFile}
    />
  );
}

export function LibraryBrowser() {
  const target = browseTargetOf(useAppState((state) => state.libraryBrowseTarget));
  const libraries = useAppState((state) => state.libraries);
  const [reloadKey, setReloadKey] = useState(0);
  const listing = useBrowseListing(target?.libraryId ?? null, target?.subpath ?? "", reloadKey);
  const selection = useBrowserSelection();
  const libraryName = listing.libraryName || libraries?.find((library) => library.id === target?.libraryId)?.name || "";

  useEffect(() => {
    if (target && (selection.libraryId !== target.libraryId || selection.subpath !== target.subpath)) {
      clearBrowserSelection(target.libraryId, target.subpath);
    }
  }, [target?.libraryId, target?.subpath]);

  if (!target) return <p className="library-muted browser-message">Select a library to browse.</p>;
  const reload = () => setReloadKey((key) => key + 1);
  return (
    <section className="browser-view" data-view="library-browse">
      <header className="browser-head">
        <button type="button" className="icon-button is-outlined" title="Back to library list" aria-label="Back to library list" onClick={() => appStore().getState().setView("library")}>
          ←
        </button>
        <Breadcrumbs libraryId={target.libraryId} libraryName={libraryName} subpath={target.subpath} />
        <button type="button" className="secondary-button is-small" title="Reload" onClick={reload}>
          Reload
        </button>
        <div className="browser-actions">
          <BrowserCleanupActions
            libraryId={target.libraryId}
            subpath={target.subpath}
            folderReady={listing.phase === "done" && listing.subfolders.length + listing.files.length > 0}
          />
          <AddSelectionToGroupButton files={selectedFiles(listing, target.libraryId, selection.keys)} folderCount={selectedFolderCount(selection.keys)} />
        </div>
      </header>
      <CleanupSummaryCards libraryId={target.libraryId} />
      <BrowserProgress listing={listing} />
      <Body listing={listing} libraryId={target.libraryId} libraryName={libraryName} subpath={target.subpath} reload={reload} />
    </section>
  );
}
