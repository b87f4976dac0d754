// The single-model picker's list: one row per model with its figures, the model in use marked,
// and under the rows the custom-model row, the hint or the empty note.

import { useEffect, useRef } from "react";

import type { PickerModel } from "../bootstrap/commands";
import { formatFigure, formatPrice, NO_MODELS_TEXT, SINGLE_COLUMNS, type SingleExtra } from "./pickerRules";

export interface SingleModelTableProps {
  rows: readonly PickerModel[];
  extra: SingleExtra;
  current: string;
  highlight: number;
  onChoose: (name: string) => void;
}

const keepFocus = (event: { preventDefault(): void }) => event.preventDefault();

function SingleRow({ model, current, highlighted, onChoose }: { model: PickerModel; current: boolean; highlighted: boolean; onChoose: () => void }) {
  const element = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (highlighted) element.current?.scrollIntoView?.({ block: "nearest" });
  }, [highlighted]);
  const classes = ["model-row", "model-option", highlighted && "is-highlighted", current && "is-chosen"];
  return (
    <div
      ref={element}
      role="option"
      aria-selected={current}
      data-model={model.name}
      className={classes.filter(Boolean).join(" ")}
      title={model.name}
      onMouseDown={keepFocus}
      onClick={onChoose}
    >
      <span className="model-name-cell">
        <span className="model-current-mark" aria-hidden="true">
          {current ? "✓" : ""}
        </span>
        <span className="model-name">{model.name}</span>
      </span>
      <span className="model-figure">{formatFigure(model.value)}</span>
      <span className="model-figure">{formatFigure(model.score)}</span>
      <span className="model-figure">{formatPrice(model.input_cost)}</span>
      <span className="model-figure">{formatPrice(model.output_cost)}</span>
    </div>
  );
}

function Extra({ extra, onChoose }: { extra: SingleExtra; onChoose: (name: string) => void }) {
  if (!extra) return null;
  if (extra.kind === "none-found") return <p className="model-empty">{NO_MODELS_TEXT}</p>;
  if (extra.kind === "hint") return <p className="model-hint">{extra.text}</p>;
  return (
    <button type="button" className="model-add-custom" onMouseDown={keepFocus} onClick={() => onChoose(extra.name)}>
      {extra.text}
    </button>
  );
}

export function SingleModelTable({ rows, extra, current, highlight, onChoose }: SingleModelTableProps) {
  return (
    <div className="model-table" role="listbox" aria-label="Models">
      <div className="model-row model-head" role="presentation">
        {SINGLE_COLUMNS.map((label) => (
          <span key={label} className="model-head-label">
            {label}
          </span>
        ))}
      </div>
      <div className="model-rows">
        {extra?.kind === "use-custom" && <Extra extra={extra} onChoose={onChoose} />}
        {rows.map((model, index) => (
          <SingleRow
            key={model.name}
            model={model}
            current={model.name === current}
            highlighted={index === highlight}
            onChoose={() => onChoose(model.name)}
          />
        ))}
      </div>
      {/* Under the scrolling rows, so a long list never hides it. */}
      {extra?.kind !== "use-custom" && <Extra extra={extra} onChoose={onChoose} />}
    </div>
  );
}
