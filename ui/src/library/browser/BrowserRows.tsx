// The folder's rows, folders first, drawn virtually: a folder of ten thousand PDFs keeps only the
// rows in view in the page.

import { useState } from "react";

import { GroupDots } from "../../groups/GroupDots";
import { FileCleanupButton } from "../batchcleanup/FileCleanupButton";
import { pdfCount } from "../libraryRules";
import type { BrowseFileRow, BrowseStatus, BrowseSubfolder } from "../viewer/types";
import { BrowserRow } from "./BrowserRow";
import { clickSelection, displayKeys, fileKey, fileStatus, folderKey, folderStatus, formatSize } from "./browserRules";
import { setBrowserSelection, useBrowserSelection } from "./browserSelection";

const ROW_HEIGHT = 56;
const OVERSCAN = 6;
const LIST_HEIGHT = "calc(100vh - 300px)";

interface Props {
  libraryId: string;
  subfolders: BrowseSubfolder[];
  files: BrowseFileRow[];
  status: BrowseStatus;
  onOpenFolder: (subpath: string) => void;
  onOpenFile: (file: BrowseFileRow) => void;
}

const localDate = (ms: number) => new Date(ms).toLocaleDateString();

function DocumentIcon({ complete }: { complete: boolean }) {
  if (complete) return <span className="browser-icon-done" title="All pages cleaned" aria-label="All pages cleaned">✓</span>;
  return (
    <svg viewBox="0 0 16 16" width="16" height="16" aria-hidden="true">
      <path d="M4 1.5h5l3 3v10H4z" fill="none" stroke="currentColor" strokeWidth="1.2" />
      <path d="M9 1.5v3h3" fill="none" stroke="currentColor" strokeWidth="1.2" />
    </svg>
  );
}

function FolderIcon() {
  return (
    <svg viewBox="0 0 16 16" width="16" height="16" aria-hidden="true">
      <path d="M1.5 3.5h5l1.5 1.5h6.5v8h-13z" fill="none" stroke="currentColor" strokeWidth="1.2" />
    </svg>
  );
}

export function BrowserRows({ libraryId, subfolders, files, status, onOpenFolder, onOpenFile }: Props) {
  const selection = useBrowserSelection();
  const [scrollTop, setScrollTop] = useState(0);
  const [viewHeight, setViewHeight] = useState(800);
  const count = subfolders.length + files.length;
  const first = Math.max(0, Math.floor(scrollTop / ROW_HEIGHT) - OVERSCAN);
  const last = Math.min(count, Math.ceil((scrollTop + viewHeight) / ROW_HEIGHT) + OVERSCAN);

  const check = (key: string, shift: boolean) => {
    const keys = clickSelection(selection.keys, displayKeys(subfolders, files), key, selection.anchor, shift);
    setBrowserSelection({ ...selection, keys, anchor: key });
  };

  const rows = [];
  for (let index = first; index < last; index += 1) {
    const style = { top: index * ROW_HEIGHT, height: ROW_HEIGHT };
    if (index < subfolders.length) {
      const folder = subfolders[index];
      const key = folderKey(folder);
      rows.push(
        <BrowserRow
          key={key}
          style={style}
          selected={selection.keys.has(key)}
          checkTitle="Select this folder to batch clean it. Shift-click to select a range."
          onCheck={(shift) => check(key, shift)}
          icon={<FolderIcon />}
          name={folder.name}
          onOpen={() => onOpenFolder(folder.subpath)}
          details={folder.pdfCount === null ? "folder" : pdfCount(folder.pdfCount)}
          status={folderStatus(status.folders[folder.name], folder.pdfCount)}
          actions={
            <button type="button" className="icon-button is-small" aria-label={`Open ${folder.name}`} onClick={() => onOpenFolder(folder.subpath)}>
              ›
            </button>
          }
        />,
      );
      continue;
    }
    const file = files[index - subfolders.length];
    const key = fileKey(file);
    const fileState = fileStatus(file.textPages, status.cleaned[file.docHash] ?? 0);
    rows.push(
      <BrowserRow
        key={key}
        style={style}
        selected={selection.keys.has(key)}
        checkTitle="Shift-click to select a range"
        onCheck={(shift) => check(key, shift)}
        icon={<DocumentIcon complete={fileState.tone === "complete"} />}
        name={file.name}
        onOpen={() => onOpenFile(file)}
        trailing={<GroupDots libraryId={libraryId} docHash={file.docHash} />}
        details={`${formatSize(file.size)} · ${localDate(file.lastModified)}`}
        status={fileState}
        actions={<FileCleanupButton libraryId={libraryId} relativePath={file.relativePath} />}
      />,
    );
  }

  return (
    <div
      className="browser-list"
      style={{ maxHeight: LIST_HEIGHT }}
      onScroll={(event) => setScrollTop(event.currentTarget.scrollTop)}
      ref={(element) => {
        if (element && element.clientHeight !== viewHeight && element.clientHeight > 0) setViewHeight(element.clientHeight);
      }}
    >
      <ul className="browser-rows" style={{ height: count * ROW_HEIGHT }} aria-label="Folder contents">
        {rows}
      </ul>
    </div>
  );
}
