// The transcription editor: a saved batch page by page, the picture beside its text, with saving,
// line boxes, versions, the compare and difference views, and search within the batch.

import { useCallback, useMemo, useRef, useState } from "react";

import { appStore, useAppState } from "../state/store";
import { ComparePane, compareTitle } from "./ComparePane";
import { DiffView } from "./DiffView";
import { EditorFooter, TextPane } from "./TextPane";
import { EditorHeader } from "./EditorHeader";
import { editorCommands, errorText, log } from "./editorCommands";
import { lineList, paneTitle } from "./editorRules";
import { ImagePane } from "./ImagePane";
import { PageNavigation } from "./PageNavigation";
import { SaveQueue } from "./saveQueue";
import { SearchResultsPanel } from "./SearchResultsPanel";
import { chooseSourceFolder } from "../processing/useSourceFolder";
import { targetOf, useCompare } from "./useCompare";
import { useBatchSearch, useHighlights } from "./useBatchSearch";
import { useEditorKeys } from "./useEditorKeys";
import { useEditorPages } from "./useEditorPages";
import { useOverlay, usePagePicture } from "./usePagePicture";
import { useVersions } from "./useVersions";
import { useWorkingText, type SaveTarget } from "./useWorkingText";
import { VersionsDialog } from "./VersionsDialog";
import type { VersionRecord } from "./types";
import "./review.css";

function EmptyBatch() {
  return (
    <section className="card editor-empty">
      <p>No transcriptions to display</p>
      <button type="button" className="primary-button" onClick={() => appStore().getState().setView("queue")}>
        Start a new batch
      </button>
    </section>
  );
}

function dateOf(timestamp: string | undefined): string {
  const date = timestamp ? new Date(timestamp) : null;
  return date && !Number.isNaN(date.getTime()) ? date.toLocaleDateString() : "";
}

export function EditorScreen() {
  const batchId = useAppState((state) => state.currentBatchId);
  const autosave = useAppState((state) => state.settings.autosaveEnabled);
  const provider = useAppState((state) => state.settings.selectedProvider);
  const lastQuery = useAppState((state) => state.lastSearchQueries.batch);
  const pages = useEditorPages(batchId);
  const page = pages.page;
  const pageId = page?.fileId ?? null;
  const queue = useMemo(() => new SaveQueue(), []);
  const versions = useVersions(batchId, pageId);
  const [viewedId, setViewedId] = useState<{ pageId: string | null; versionId: string } | null>(null);
  const viewed = (viewedId?.pageId === pageId && versions.versions.find((v) => v.versionId === viewedId?.versionId)) || null;
  const saveTarget: SaveTarget | null = batchId
    ? { batchId, queue, onRecord: pages.replacePage, onVersion: versions.replaceVersion }
    : null;
  const work = useWorkingText(saveTarget, page, viewed, autosave);
  const compare = useCompare(saveTarget, pageId);
  const openPage = useCallback(
    (fileId: string) => {
      const index = pages.pages.findIndex((p) => p.fileId === fileId);
      if (index >= 0) pages.setIndex(index);
    },
    [pages.pages, pages.setIndex],
  );
  const search = useBatchSearch(batchId, openPage);
  const [editingDuringSearch, setEditingDuringSearch] = useState(false);
  const highlights = useHighlights(search.search && !editingDuringSearch ? search.search.query : null, work.text);
  const picture = usePagePicture(batchId, page);
  const [size, setSize] = useState<{ width: number; height: number } | null>(null);
  const positions = work.pending ?? viewed?.positions ?? page?.positions ?? null;
  const overlay = useOverlay(work.text, positions, picture.kind, size);
  const [selected, setSelected] = useState<number | null>(null);
  const [drawMode, setDrawMode] = useState(false);
  const [showPositions, setShowPositions] = useState(true);
  const [filmstrip, setFilmstrip] = useState(false);
  const [dialogOpen, setDialogOpen] = useState(false);
  const imageEscape = useRef<(() => boolean) | null>(null);
  const lines = useMemo(() => lineList(work.text), [work.text]);
  const canEditBoxes = Boolean(positions) && showPositions && size !== null;

  const goTo = (index: number) => {
    if (index < 0 || index >= pages.pages.length || index === pages.index) return;
    setSelected(null);
    setDrawMode(false);
    setFilmstrip(false);
    pages.setIndex(index);
  };
  const view = (version: VersionRecord | null) => {
    compare.close();
    setSelected(null);
    setViewedId(version ? { pageId, versionId: version.versionId } : null);
  };
  const setPrimary = async (version: VersionRecord) => {
    const record = await versions.setPrimary(version);
    if (!record) return;
    pages.replacePage(record);
    setViewedId(null);
    work.reset(record.transcription);
  };
  const onBox = async (lineIndex: number, box: [number, number, number, number], shown: { width: number; height: number }) => {
    if (!picture.kind) return;
    try {
      const record = await editorCommands.handBox({ text: work.text, positions, lineIndex, box, picture: picture.kind, ...shown });
      work.setPositions(record);
      setDrawMode(false);
    } catch (error) {
      log("error", `Failed to set the box: ${errorText(error)}`);
    }
  };
  const locate = async () => {
    if (!batchId) return;
    try {
      if (await chooseSourceFolder(batchId)) picture.reload();
    } catch (error) {
      log("error", `Failed to open folder picker: ${errorText(error)}`);
    }
  };
  const exportBatch = () => {
    if (!pages.batch) return;
    appStore().setState({ currentBatch: { ...pages.batch }, results: pages.pages as never[], processingStats: null, view: "results" });
  };
  const noticeOf = (kind: string | undefined) => (kind ? `Stopped early. ${pages.stopNotices[kind] ?? kind}` : null);

  useEditorKeys({
    dialogOpen,
    searchActive: search.search !== null,
    // Beside each other, both texts are saved, so nothing typed on either side is left behind;
    // in the difference view the side being edited saves itself.
    save: () => {
      void work.saveNow();
      if (compare.target && !compare.showDiff) void compare.save();
    },
    escape: () => imageEscape.current?.() ?? false,
    closeSearch: search.close,
    movePage: (step) => goTo(pages.index + step),
    moveResult: (step) => search.select((search.search?.currentResultIndex ?? 0) + step),
  });

  if (!batchId || (!pages.loading && pages.pages.length === 0)) return <EmptyBatch />;
  if (!page || !pages.batch) return <div className="editor-loading spinner" role="status" aria-label="Loading" />;

  const hit = search.search?.results[search.search.currentResultIndex];
  const current = hit && hit.fileId === pageId ? { start: hit.matchStart, length: hit.matchLength } : null;
  const leftTitle = compare.target ? `${paneTitle(viewed ? "Version" : "Primary", viewed?.model ?? page.model)} · ${dateOf(viewed?.timestamp ?? page.timestamp)}` : undefined;
  const leftFooter = (
    <EditorFooter
      autosave={autosave}
      setAutosave={(on) => appStore().getState().updateSettings({ autosaveEnabled: on })}
      readOnly={search.search !== null && !editingDuringSearch}
      hasPage
      modified={work.modified}
      saving={work.saving}
      onSave={() => void work.saveNow()}
    />
  );
  return (
    <section className="editor" aria-label="Transcription Editor">
      <EditorHeader
        batchId={pages.batch.id}
        name={pages.batch.name}
        index={pages.index}
        count={pages.pages.length}
        badge={versions.badge}
        initialQuery={lastQuery}
        searching={search.searching}
        onRenamed={pages.setBatchName}
        onBack={() => appStore().getState().setView("batches")}
        onSearch={(query) => {
          setEditingDuringSearch(false);
          void search.run(query);
        }}
        onVersions={() => {
          setDialogOpen(true);
          void versions.reload();
        }}
        onExport={exportBatch}
      />
      <div className={`editor-body${compare.target ? " is-compare" : ""}${compare.target && compare.showDiff ? " is-diff" : ""}`}>
        <ImagePane
          picture={picture}
          overlay={overlay}
          lines={lines}
          canEditBoxes={canEditBoxes}
          showPositions={showPositions}
          setShowPositions={setShowPositions}
          selected={selected}
          setSelected={setSelected}
          drawMode={drawMode}
          setDrawMode={setDrawMode}
          onBox={(lineIndex, box, shown) => void onBox(lineIndex, box, shown)}
          onSize={setSize}
          onLocate={() => void locate()}
          escape={imageEscape}
        />
        {compare.target && compare.showDiff ? (
          <DiffView
            left={{ title: leftTitle ?? "", text: work.text, onChange: work.change, onSave: () => void work.saveNow(), footer: leftFooter }}
            right={{
              title: compareTitle(compare),
              text: compare.text,
              onChange: compare.change,
              onSave: () => void compare.save(),
              footer: (
                <footer className="text-pane-foot">
                  <button type="button" className="text-button is-small" onClick={() => compare.setShowDiff(false)}>
                    Close Diff
                  </button>
                  <span className="text-pane-hint">{compare.saving ? "Saving..." : compare.modified ? "Modified" : "Saved"}</span>
                </footer>
              ),
            }}
          />
        ) : (
          <>
            <TextPane
              label="Transcription"
              heading={leftTitle}
              fileName={page.fileName}
              model={viewed?.model ?? page.model}
              text={work.text}
              modified={work.modified}
              saving={work.saving}
              saved={work.saved}
              notice={noticeOf(viewed ? viewed.stoppedEarly : page.stoppedEarly)}
              highlights={search.search && !editingDuringSearch ? highlights : null}
              current={current}
              editing={editingDuringSearch}
              setEditing={setEditingDuringSearch}
              onChange={work.change}
              onCaretLine={(line) => canEditBoxes && setSelected(line)}
              footer={leftFooter}
            />
            <ComparePane compare={compare} notice={noticeOf(compare.target?.stoppedEarly)} date={dateOf(compare.target?.timestamp)} />
          </>
        )}
      </div>
      {search.search ? (
        <SearchResultsPanel
          search={search.search}
          onSelect={search.select}
          onClose={search.close}
          onNewSearch={() => {
            search.close();
            appStore().getState().setView("batches");
          }}
        />
      ) : (
        <PageNavigation pages={pages.pages} index={pages.index} filmstrip={filmstrip} setFilmstrip={setFilmstrip} goTo={goTo} />
      )}
      {dialogOpen && (
        <VersionsDialog
          page={page}
          versions={versions}
          viewed={viewed}
          provider={provider}
          canProcess={picture.kind === "source"}
          onClose={() => setDialogOpen(false)}
          onView={view}
          onCompare={(version) => {
            compare.open(targetOf(page, version));
            setDialogOpen(false);
          }}
          onSetPrimary={(version) => void setPrimary(version)}
        />
      )}
    </section>
  );
}
