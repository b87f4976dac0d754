// The drop-down beside the search box that chooses which libraries, and which subfolders of
// them, a search covers. Shift-click sets a range of rows; subfolders load when a library opens.

import { useEffect, useRef, useState } from "react";

import { invoke } from "../../bootstrap/bridge";
import { countOf } from "../../shell/counts";
import type { LibraryFolder } from "../types";
import { chosenCount, libraryCountLabel, scopeButtonLabel, setRange } from "./searchRules";
import type { ScopeSelection, ScopeSubfolder } from "./types";

interface Props {
  libraries: LibraryFolder[];
  selection: ScopeSelection;
  onChange: (selection: ScopeSelection) => void;
  onReset: () => void;
}

function useClickOutside(open: boolean, close: () => void) {
  const ref = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (!open) return;
    const onPress = (event: MouseEvent) => {
      if (ref.current && !ref.current.contains(event.target as Node)) close();
    };
    document.addEventListener("mousedown", onPress);
    return () => document.removeEventListener("mousedown", onPress);
  }, [open, close]);
  return ref;
}

/** A row's check box in a list where Shift-click sets every row between it and the last one clicked. */
function RangeCheckbox(props: {
  items: string[];
  chosen: string[];
  index: number;
  anchor: { current: number };
  onChoose: (chosen: string[]) => void;
}) {
  const on = props.chosen.includes(props.items[props.index]);
  return (
    <input
      type="checkbox"
      checked={on}
      onChange={() => undefined}
      onClick={(event) => {
        const from = event.shiftKey && props.anchor.current >= 0 ? props.anchor.current : props.index;
        props.anchor.current = props.index;
        props.onChoose(setRange(props.items, props.chosen, from, props.index, !on));
      }}
    />
  );
}

function SubfolderRows(props: {
  library: LibraryFolder;
  subfolders: ScopeSubfolder[] | undefined;
  chosen: string[];
  onChoose: (chosen: string[]) => void;
}) {
  const anchor = useRef(-1);
  const { subfolders, chosen } = props;
  if (!subfolders) return <p className="scope-note">Loading subfolders…</p>;
  if (subfolders.length === 0) return <p className="scope-note">No subfolders</p>;
  const names = subfolders.map((subfolder) => subfolder.name);
  return (
    <ul className="scope-subfolders">
      {chosen.length > 0 && (
        <li>
          <button type="button" className="link-button" title="Clear subfolders (search whole library)" onClick={() => props.onChoose([])}>
            Whole library
          </button>
        </li>
      )}
      {subfolders.map((subfolder, index) => (
        <li key={subfolder.name}>
          <label className="scope-row" title="Shift-click to select a range">
            <RangeCheckbox items={names} chosen={chosen} index={index} anchor={anchor} onChoose={props.onChoose} />
            <span className="scope-name">{subfolder.name}</span>
            {subfolder.count !== null && <span className="scope-count">{subfolder.count}</span>}
          </label>
        </li>
      ))}
    </ul>
  );
}

export function ScopePicker({ libraries, selection, onChange, onReset }: Props) {
  const [open, setOpen] = useState(false);
  const [expanded, setExpanded] = useState<Record<string, boolean>>({});
  const [subfolders, setSubfolders] = useState<Record<string, ScopeSubfolder[]>>({});
  const anchor = useRef(-1);
  const ref = useClickOutside(open, () => setOpen(false));
  const ids = libraries.map((library) => library.id);
  const all = selection.libraryIds.length === libraries.length;
  const everything = all && Object.values(selection.subfoldersByLibrary).every((list) => list.length === 0);

  const expand = (id: string) => {
    const opening = !expanded[id];
    setExpanded({ ...expanded, [id]: opening });
    if (!opening || subfolders[id]) return;
    invoke("library_subfolders", { id })
      .then((list) => setSubfolders((known) => ({ ...known, [id]: list })))
      .catch(() => setSubfolders((known) => ({ ...known, [id]: [] })));
  };
  const chooseLibraries = (libraryIds: string[]) => {
    const kept = Object.fromEntries(Object.entries(selection.subfoldersByLibrary).filter(([id]) => libraryIds.includes(id)));
    onChange({ libraryIds, subfoldersByLibrary: kept });
  };
  const chooseSubfolders = (id: string, chosen: string[]) => {
    const libraryIds = chosen.length > 0 && !selection.libraryIds.includes(id) ? ids.filter((known) => known === id || selection.libraryIds.includes(known)) : selection.libraryIds;
    onChange({ libraryIds, subfoldersByLibrary: { ...selection.subfoldersByLibrary, [id]: chosen } });
  };

  return (
    <div className="scope-picker" ref={ref}>
      <button
        type="button"
        className="secondary-button scope-button"
        title="Choose which libraries and subfolders to search"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
      >
        {scopeButtonLabel(selection, libraries)} <span className="scope-caret" aria-hidden="true">▾</span>
      </button>
      {open && (
        <div className="scope-menu card" role="group" aria-label="Libraries to search">
          <div className="scope-head">
            <span className="overline">{all ? "All libraries" : `${selection.libraryIds.length} selected`}</span>
            <span className="scope-head-actions">
              <button type="button" className="link-button" title="Select all libraries" disabled={all} onClick={() => chooseLibraries(ids)}>
                All
              </button>
              <button type="button" className="link-button" title="Clear selection" disabled={selection.libraryIds.length === 0} onClick={() => chooseLibraries([])}>
                Clear
              </button>
              {!everything && (
                <button type="button" className="link-button" title="Reset to all libraries and subfolders" onClick={onReset}>
                  Reset
                </button>
              )}
            </span>
          </div>
          <ul className="scope-libraries">
            {libraries.map((library, index) => {
              const chosen = selection.subfoldersByLibrary[library.id] ?? [];
              const count = libraryCountLabel(chosenCount(chosen, subfolders[library.id]), library.fileCount, chosen.length > 0);
              return (
                <li key={library.id}>
                  <div className="scope-library">
                    <button
                      type="button"
                      className="icon-button is-small scope-expand"
                      title={expanded[library.id] ? "Hide subfolders" : "Show subfolders"}
                      aria-label={expanded[library.id] ? "Hide subfolders" : "Show subfolders"}
                      onClick={() => expand(library.id)}
                    >
                      {expanded[library.id] ? "▾" : "▸"}
                    </button>
                    <label className="scope-row" title="Shift-click to select a range">
                      <RangeCheckbox items={ids} chosen={selection.libraryIds} index={index} anchor={anchor} onChoose={chooseLibraries} />
                      <span className="scope-name">
                        {library.name}
                        <span className="scope-count">
                          {count}
                          {chosen.length > 0 && ` · ${countOf(chosen.length, "subfolder")}`}
                        </span>
                      </span>
                    </label>
                  </div>
                  {expanded[library.id] && (
                    <SubfolderRows
                      library={library}
                      subfolders={subfolders[library.id]}
                      chosen={chosen}
                      onChoose={(list) => chooseSubfolders(library.id, list)}
                    />
                  )}
                </li>
              );
            })}
          </ul>
        </div>
      )}
    </div>
  );
}
