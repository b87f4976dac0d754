// The results grouped by document: the first groups and every group with a page that stopped
// early. A group opens to list its pages with their first lines. Rows are windowed, so a batch
// of thousands of pages stays quick.

import { useCallback, useMemo, useState } from "react";

import {
  type ResultGroup,
  type ResultRecord,
  firstLines,
  groupNotes,
  groupResults,
  pageLabel,
  previewGroups,
  previewHeading,
} from "./resultsRules";
import { WindowedList } from "./WindowedList";

type Row = { kind: "group"; group: ResultGroup; open: boolean } | { kind: "page"; group: ResultGroup; index: number };

const GROUP_ROW_HEIGHT = 48;
const PAGE_ROW_HEIGHT = 92;
const LIST_MAX_HEIGHT = 520;

function rowsOf(groups: readonly ResultGroup[], open: ReadonlySet<string>): Row[] {
  const rows: Row[] = [];
  for (const group of groups) {
    const isOpen = open.has(group.name);
    rows.push({ kind: "group", group, open: isOpen });
    if (isOpen) group.pages.forEach((_, index) => rows.push({ kind: "page", group, index }));
  }
  return rows;
}

function GroupRow({ group, open, toggle }: { group: ResultGroup; open: boolean; toggle: () => void }) {
  return (
    <button type="button" className="fold-head preview-group" aria-expanded={open} onClick={toggle}>
      <span className={`chevron${open ? " is-open" : ""}`} aria-hidden="true" />
      <span className="preview-group-name">{group.name}</span>
      {groupNotes(group).map((note) => (
        <span key={note} className={note.includes("topped early") ? "badge is-warning preview-flag" : "preview-note"}>
          {note}
        </span>
      ))}
    </button>
  );
}

function PageRow({ group, index }: { group: ResultGroup; index: number }) {
  const record: ResultRecord = group.pages[index];
  const label = pageLabel(group, index);
  return (
    <div className={`preview-page${record.stoppedEarly ? " is-stopped" : ""}`}>
      {label && <span className="preview-page-label">{label}</span>}
      <pre className="preview-page-text">{firstLines(record.transcription)}</pre>
    </div>
  );
}

export function TranscriptionPreview({ results }: { results: readonly ResultRecord[] }) {
  const groups = useMemo(() => groupResults(results), [results]);
  const shown = useMemo(() => previewGroups(groups), [groups]);
  const [open, setOpen] = useState<ReadonlySet<string>>(new Set());
  const toggle = useCallback(
    (name: string) =>
      setOpen((current) => {
        const next = new Set(current);
        if (!next.delete(name)) next.add(name);
        return next;
      }),
    [],
  );
  const rows = useMemo(() => rowsOf(shown, open), [shown, open]);
  const rowHeight = useCallback((row: Row) => (row.kind === "group" ? GROUP_ROW_HEIGHT : PAGE_ROW_HEIGHT), []);
  return (
    <section className="card results-section transcription-preview">
      <h2 className="section-title">{previewHeading(groups.length, shown.length)}</h2>
      <WindowedList
        items={rows}
        rowHeight={rowHeight}
        maxHeight={LIST_MAX_HEIGHT}
        className="preview-list"
        label="Transcription Preview"
        itemKey={(row) => (row.kind === "group" ? `g:${row.group.name}` : `p:${row.group.name}:${row.index}`)}
        renderRow={(row) =>
          row.kind === "group" ? (
            <GroupRow group={row.group} open={row.open} toggle={() => toggle(row.group.name)} />
          ) : (
            <PageRow group={row.group} index={row.index} />
          )
        }
      />
    </section>
  );
}
