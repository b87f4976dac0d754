// The folder the viewer was opened from, under the page: its PDFs with size, date and clean-ups,
// the open one highlighted; a click or the arrow keys open another at page 1.

import { useEffect, useRef, useState } from "react";

import { GroupDots } from "../../groups/GroupDots";
import { countOf } from "../../shell/counts";
import { formatSize } from "../browser/browserRules";
import type { Listing } from "../browser/useBrowseListing";
import type { BrowseFileRow } from "./types";

interface Props {
  libraryId: string;
  listing: Listing;
  subpath: string;
  openPath: string;
  onOpen: (file: BrowseFileRow) => void;
  onClose: () => void;
}

const mediumDate = (ms: number) => new Date(ms).toLocaleDateString(undefined, { dateStyle: "medium" });

export function folderPanelError(listing: Listing): string | null {
  if (!listing.error) return null;
  return listing.needsPermission ? "Permission needed" : "Folder not found";
}

export function FolderPanel({ libraryId, listing, subpath, openPath, onOpen, onClose }: Props) {
  const [minimised, setMinimised] = useState(false);
  const openRow = useRef<HTMLTableRowElement>(null);
  const files = listing.files;
  const index = files.findIndex((file) => file.relativePath === openPath);
  const loading = listing.phase === "scanning";
  useEffect(() => openRow.current?.scrollIntoView({ block: "nearest" }), [openPath, files.length]);

  const error = folderPanelError(listing);
  return (
    <section className="search-results-panel card viewer-folder-panel" aria-label="Files in this folder">
      <header className="viewer-folder-head">
        <span className="viewer-folder-title">
          {subpath || "(library root)"} <span className="library-muted">{loading ? "· loading…" : `· ${countOf(files.length, "file")}`}</span>
        </span>
        <button type="button" className="icon-button is-small" title={minimised ? "Expand file list" : "Minimize file list"} aria-label={minimised ? "Expand file list" : "Minimize file list"} onClick={() => setMinimised(!minimised)}>
          {minimised ? "▴" : "▾"}
        </button>
        <button type="button" className="icon-button is-small" title="Close (Esc)" aria-label="Close (Esc)" onClick={onClose}>
          ×
        </button>
      </header>
      {!minimised && (
        <>
          {error && <p className="callout is-error">{error}</p>}
          {!error && !loading && files.length === 0 && <p className="library-muted">No PDFs in this folder.</p>}
          {!error && files.length > 0 && (
            <div className="viewer-folder-list">
              <table className="viewer-folder-table">
                <thead>
                  <tr>
                    <th>File</th>
                    <th>Size</th>
                    <th>Modified</th>
                    <th>Cleanups</th>
                  </tr>
                </thead>
                <tbody>
                  {files.map((file) => {
                    const cleaned = listing.status.cleaned[file.docHash] ?? 0;
                    const open = file.relativePath === openPath;
                    return (
                      <tr key={file.relativePath} ref={open ? openRow : undefined} className={open ? "is-open" : undefined} onClick={() => onOpen(file)}>
                        <td>
                          {file.name}
                          <GroupDots libraryId={libraryId} docHash={file.docHash} />
                        </td>
                        <td>{formatSize(file.size)}</td>
                        <td>{mediumDate(file.lastModified)}</td>
                        <td>{cleaned > 0 ? `${cleaned} cleaned` : "-"}</td>
                      </tr>
                    );
                  })}
                </tbody>
              </table>
            </div>
          )}
          <footer className="search-results-foot">
            <button type="button" className="text-button" disabled={index <= 0} onClick={() => onOpen(files[index - 1])}>
              Previous file (↑)
            </button>
            <span>{index >= 0 ? `${index + 1} of ${files.length}` : `- of ${files.length}`}</span>
            <button type="button" className="text-button" disabled={index < 0 || index >= files.length - 1} onClick={() => onOpen(files[index + 1])}>
              Next file (↓)
            </button>
            <span className="library-muted">Use ↑↓ arrows to flip through files</span>
          </footer>
        </>
      )}
    </section>
  );
}
