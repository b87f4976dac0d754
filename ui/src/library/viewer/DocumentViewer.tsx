// The "library-doc" view: one page of a library PDF at a time, zoomable and pannable, with the
// current search's matches marked, the search results or the folder's files below, and the page's
// AI clean-up dialog.

import { useCallback, useEffect, useState } from "react";

import { AddFileToGroupButton } from "../../groups/AddToGroupButtons";
import { GroupDots } from "../../groups/GroupDots";
import { appStore, useAppState } from "../../state/store";
import { folderOfPath } from "../browser/browserRules";
import { forgetListings } from "../browser/folderListings";
import { useBrowseListing } from "../browser/useBrowseListing";
import { CleanupDialog } from "../cleanup/CleanupDialog";
import { ClipPanel } from "./clip/ClipPanel";
import { defaultClipName, type ClipRegion } from "./clip/clipRules";
import { LibraryResultsPanel } from "../search/LibraryResultsPanel";
import { useCurrentResult } from "./currentResult";
import { FolderPanel } from "./FolderPanel";
import { openBrowser, openViewer, viewerTargetOf } from "./navigation";
import { PageView } from "./PageView";
import { PdfTools } from "./PdfTools";
import type { BrowseFileRow, ViewerTarget } from "./types";
import { useHighlights } from "./useHighlights";
import { usePageZoom } from "./usePageZoom";
import { useViewerDocument } from "./useViewerDocument";
import { ViewerHeader } from "./ViewerHeader";
import { useViewerKeys } from "./useViewerKeys";
import "./viewer.css";
import "./clip/clip.css";
import "../library.css";
import "../search/search.css";

/** The zoom kept from file to file of a folder until "Reset". */
let keptFolderZoom: number | null = null;

function Hints() {
  const mac = navigator.platform.toLowerCase().includes("mac");
  return (
    <p className="viewer-hints">
      <span>Scroll to zoom</span>
      <span>Drag to pan</span>
      <span>
        <kbd>Ctrl</kbd> + scroll to pan horizontally
      </span>
      <span>
        <kbd>{mac ? "Opt" : "Alt"}</kbd> + scroll to pan vertically
      </span>
    </p>
  );
}

export function DocumentViewer() {
  const target = viewerTargetOf(useAppState((state) => state.libraryViewerTarget));
  const search = useAppState((state) => state.librarySearchState);
  const viewer = useViewerDocument(target);
  const current = useCurrentResult().result;
  const [showHighlights, setShowHighlights] = useState(true);
  const [cleanupOpen, setCleanupOpen] = useState(false);
  const [folderPanelClosed, setFolderPanelClosed] = useState(false);
  const [clipping, setClipping] = useState(false);
  const [clipRegions, setClipRegions] = useState<ClipRegion[]>([]);
  const [rotation, setRotation] = useState(0);
  const [holdingRotation, setHoldingRotation] = useState(false);
  const libraries = useAppState((state) => state.libraries);
  const fromFolder = target?.sourceFolderSubpath !== undefined;
  const folder = useBrowseListing(fromFolder ? target!.libraryId : null, target?.sourceFolderSubpath ?? "", 0, true);
  const pageInfo = viewer.document?.pages[viewer.page - 1];
  const keepZoom = fromFolder && !search;
  const onChosen = useCallback((zoom: number | null) => {
    keptFolderZoom = zoom;
  }, []);
  const zoom = usePageZoom(pageInfo?.width ?? 612, keepZoom ? keptFolderZoom : null, onChosen);
  const matches = useHighlights(target, viewer.page, current);
  // Another file opens at fit-to-width unless the zoom is kept from file to file.
  useEffect(() => {
    if (!keepZoom && zoom.chosen) zoom.reset();
  }, [target?.relativePath]);

  const openFile = (file: BrowseFileRow | undefined) => {
    if (!file || !target) return;
    openViewer({ libraryId: target.libraryId, docHash: file.docHash, relativePath: file.relativePath, fileName: file.name, pageNumber: 1, sourceFolderSubpath: target.sourceFolderSubpath });
  };
  // A written-back or restored file has a new size and time in its folder's listing.
  const fileChanged = () => {
    if (target) forgetListings(target.libraryId);
    viewer.refresh();
  };
  const fileIndex = folder.files.findIndex((file) => file.relativePath === target?.relativePath);
  const showFolderPanel = !search && fromFolder && !folderPanelClosed && (folder.files.length > 0 || folder.phase === "scanning");
  useViewerKeys(showFolderPanel, {
    previous: () => openFile(folder.files[fileIndex - 1]),
    next: () => openFile(folder.files[fileIndex + 1]),
    close: () => setFolderPanelClosed(true),
  });
  useEffect(() => {
    // The current result's page is shown when it belongs to this document.
    if (current && target && current.relativePath === target.relativePath && current.libraryId === target.libraryId && viewer.document) {
      if (current.pageNumber !== viewer.page) viewer.setPage(current.pageNumber);
    }
  }, [current, viewer.document]);

  if (!target) return <p className="library-muted browser-message">Select a library to browse.</p>;
  const back = () => appStore().getState().setView("library");
  const cleaned = viewer.document?.cleanedPages.includes(viewer.page) ?? false;
  const currentStart = current && current.relativePath === target.relativePath && current.pageNumber === viewer.page && current.source === "ocr" ? current.matchStart : null;
  const endClip = () => {
    setClipping(false);
    setClipRegions([]);
    setRotation(0);
  };
  const tools = (
    <>
      <button type="button" className={clipping ? "primary-button is-small" : "secondary-button is-small"} title="Clip an article from this page" disabled={!viewer.document} onClick={() => (clipping ? endClip() : setClipping(true))}>
        {clipping ? "Exit clip" : "Clip"}
      </button>
      <AddFileToGroupButton file={{ libraryId: target.libraryId, docHash: target.docHash, relativePath: target.relativePath, fileName: target.fileName }} />
      <PdfTools libraryId={target.libraryId} relativePath={target.relativePath} cleanedPages={viewer.document?.cleanedPages.length ?? 0} onChanged={fileChanged} />
      <button
        type="button"
        className={cleaned ? "primary-button is-small" : "secondary-button is-small"}
        title={cleaned ? `View AI cleanup for page ${viewer.page}` : "Run AI cleanup on this page"}
        disabled={!viewer.document}
        onClick={() => setCleanupOpen(true)}
      >
        {cleaned ? "AI cleanup" : "Clean with AI"}
      </button>
    </>
  );
  return (
    <section className="viewer-view" data-view="library-doc">
      <ViewerHeader
        fileName={target.fileName}
        relativePath={target.relativePath}
        nameBadges={<GroupDots libraryId={target.libraryId} docHash={target.docHash} />}
        page={viewer.page}
        pageCount={viewer.document ? viewer.document.pages.length : null}
        onBack={back}
        onOpenFolder={() => openBrowser(target.libraryId, target.sourceFolderSubpath ?? folderOfPath(target.relativePath))}
        showHighlights={showHighlights}
        onToggleHighlights={() => setShowHighlights(!showHighlights)}
        tools={tools}
        onPage={viewer.setPage}
      />
      <div className="viewer-zoom-line">
        <span>
          Page {viewer.page} · {Math.round(zoom.zoom * 100)}%
        </span>
        <button type="button" className="icon-button is-small" title="Zoom out" aria-label="Zoom out" onClick={() => zoom.zoomBy(-0.25)}>
          −
        </button>
        <button type="button" className="icon-button is-small" title="Zoom in" aria-label="Zoom in" onClick={() => zoom.zoomBy(0.25)}>
          +
        </button>
        <button type="button" className="text-button is-small" title="Reset" onClick={zoom.reset}>
          Reset
        </button>
        {fromFolder && (
          <span className="viewer-file-steps">
            <button type="button" className="text-button is-small" title="Previous file in folder" disabled={fileIndex <= 0} onClick={() => openFile(folder.files[fileIndex - 1])}>
              Prev File
            </button>
            <button type="button" className="text-button is-small" title="Next file in folder" disabled={fileIndex < 0 || fileIndex >= folder.files.length - 1} onClick={() => openFile(folder.files[fileIndex + 1])}>
              Next File
            </button>
          </span>
        )}
      </div>
      <div className="viewer-body">
      <div className="viewer-canvas" ref={zoom.viewRef} onPointerDown={zoom.onPointerDown}>
        {viewer.error ? (
          <p className="callout is-error viewer-render-error">{viewer.error}</p>
        ) : pageInfo ? (
          <PageView
            revision={viewer.revision}
            libraryId={target.libraryId}
            relativePath={target.relativePath}
            page={viewer.page}
            pageWidth={pageInfo.width}
            pageHeight={pageInfo.height}
            zoom={zoom}
            matches={matches}
            showHighlights={showHighlights}
            currentStart={currentStart}
            clip={clipping ? { regions: clipRegions, onChange: setClipRegions, rotation, showGrid: holdingRotation } : null}
          />
        ) : (
          <span className="spinner viewer-page-spinner" aria-label="Loading" />
        )}
      </div>
      {clipping && viewer.document && (
        <ClipPanel
          key={`${target.relativePath}:${viewer.page}`}
          libraryId={target.libraryId}
          relativePath={target.relativePath}
          page={viewer.page}
          defaultName={defaultClipName(libraries?.find((library) => library.id === target.libraryId)?.name ?? viewer.document.libraryName, target.fileName)}
          regions={clipRegions}
          onRegions={setClipRegions}
          rotation={rotation}
          onRotation={setRotation}
          holding={holdingRotation}
          onHolding={setHoldingRotation}
          onDone={endClip}
        />
      )}
      </div>
      <Hints />
      {search ? (
        <LibraryResultsPanel />
      ) : (
        showFolderPanel && (
          <FolderPanel libraryId={target.libraryId} listing={folder} subpath={target.sourceFolderSubpath ?? ""} openPath={target.relativePath} onOpen={openFile} onClose={() => setFolderPanelClosed(true)} />
        )
      )}
      {cleanupOpen && viewer.document && (
        <CleanupDialog target={target as ViewerTarget} page={viewer.page} onClose={() => setCleanupOpen(false)} onChanged={viewer.refresh} />
      )}
    </section>
  );
}
