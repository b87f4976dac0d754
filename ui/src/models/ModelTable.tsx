// The several-models picker's list: sortable headers with the chosen count and "Clear", one row
// per model with its check box and figures, the "Add custom" row and the empty note.

import { useEffect, useRef } from "react";

import {
  addCustomLabel,
  formatFigure,
  formatPrice,
  NO_MODELS_TEXT,
  type PickerRow,
  SORT_COLUMNS,
  type SortColumn,
  type SortState,
} from "./pickerRules";

export interface ModelTableProps {
  rows: readonly PickerRow[];
  chosen: readonly string[];
  highlight: number;
  sort: SortState;
  maxModels: number;
  /** The typed text when it may be added as a custom model, else null. */
  customText: string | null;
  onSort: (column: SortColumn) => void;
  onToggle: (name: string) => void;
  onClear: () => void;
  onAddCustom: () => void;
}

// Rows and headers act on mouse-down without taking the focus, so typing carries on.
const keepFocus = (event: { preventDefault(): void }) => event.preventDefault();

function SortHeader({ column, label, sort, onSort }: { column: SortColumn; label: string; sort: SortState; onSort: (c: SortColumn) => void }) {
  const active = sort.column === column;
  return (
    <button
      type="button"
      className={`model-sort${active ? " is-active" : ""}`}
      aria-sort={active ? (sort.direction === "asc" ? "ascending" : "descending") : "none"}
      onMouseDown={keepFocus}
      onClick={() => onSort(column)}
    >
      {label}
      <span className="model-sort-arrow" aria-hidden="true">
        {active ? (sort.direction === "asc" ? "↑" : "↓") : ""}
      </span>
    </button>
  );
}

function TableHeader({ sort, chosen, onSort, onClear }: Pick<ModelTableProps, "sort" | "chosen" | "onSort" | "onClear">) {
  const [nameColumn, ...figureColumns] = SORT_COLUMNS;
  return (
    <div className="model-row model-head" role="presentation">
      <span className="model-name-head">
        <SortHeader column={nameColumn.column} label={nameColumn.label} sort={sort} onSort={onSort} />
        {chosen.length > 0 && (
          <>
            <span className="badge is-tint model-chosen-count" aria-label={`${chosen.length} chosen`}>
              {chosen.length}
            </span>
            <button type="button" className="model-clear" onMouseDown={keepFocus} onClick={onClear}>
              Clear
            </button>
          </>
        )}
      </span>
      {figureColumns.map(({ column, label }) => (
        <SortHeader key={column} column={column} label={label} sort={sort} onSort={onSort} />
      ))}
    </div>
  );
}

interface RowProps {
  row: PickerRow;
  checked: boolean;
  disabled: boolean;
  highlighted: boolean;
  maxModels: number;
  onToggle: () => void;
}

function ModelRow({ row, checked, disabled, highlighted, maxModels, onToggle }: RowProps) {
  const element = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (highlighted) element.current?.scrollIntoView?.({ block: "nearest" });
  }, [highlighted]);
  const { model } = row;
  const classes = ["model-row", "model-option", highlighted && "is-highlighted", checked && "is-chosen", disabled && "is-disabled"];
  return (
    <div
      ref={element}
      role="option"
      aria-selected={checked}
      aria-disabled={disabled || undefined}
      data-model={row.name}
      className={classes.filter(Boolean).join(" ")}
      title={disabled ? `At most ${maxModels} models` : row.name}
      onMouseDown={keepFocus}
      onClick={() => !disabled && onToggle()}
    >
      <span className="model-name-cell">
        <input type="checkbox" checked={checked} disabled={disabled} readOnly tabIndex={-1} aria-hidden="true" />
        <span className="model-name">{row.name}</span>
        {!model && <span className="badge is-outline model-custom-tag">custom</span>}
      </span>
      <span className="model-figure">{formatFigure(model?.value)}</span>
      <span className="model-figure">{formatFigure(model?.score)}</span>
      <span className="model-figure">{formatPrice(model?.input_cost)}</span>
      <span className="model-figure">{formatPrice(model?.output_cost)}</span>
    </div>
  );
}

export function ModelTable(props: ModelTableProps) {
  const { rows, chosen, highlight, maxModels, customText } = props;
  const atLimit = chosen.length >= maxModels;
  return (
    <div className="model-table" role="listbox" aria-multiselectable="true" aria-label="Models">
      <TableHeader sort={props.sort} chosen={chosen} onSort={props.onSort} onClear={props.onClear} />
      <div className="model-rows">
        {customText !== null && (
          <button type="button" className="model-add-custom" onMouseDown={keepFocus} onClick={props.onAddCustom}>
            {addCustomLabel(customText)}
          </button>
        )}
        {rows.map((row, index) => {
          const checked = chosen.includes(row.name);
          return (
            <ModelRow
              key={row.name}
              row={row}
              checked={checked}
              disabled={!checked && atLimit}
              highlighted={index === highlight}
              maxModels={maxModels}
              onToggle={() => props.onToggle(row.name)}
            />
          );
        })}
        {rows.length === 0 && <p className="model-empty">{NO_MODELS_TEXT}</p>}
      </div>
    </div>
  );
}
