// The single-model picker: the field shows the current model; opening it lists the provider's
// models by value, typing filters them, and any typed name may be used as a custom model.

import { type KeyboardEvent, useMemo, useRef, useState } from "react";

import type { ProviderId } from "../state/types";
import { moveHighlight, singleModelRows } from "./pickerRules";
import { SingleModelTable } from "./SingleModelTable";
import { useClickOutside } from "./useClickOutside";
import { placementClasses, useDropdownPlacement } from "./useDropdownPlacement";
import { useProviderModels } from "./useProviderModels";

import "./models.css";

export interface SingleModelPickerProps {
  provider: ProviderId;
  value: string;
  onChange: (value: string) => void;
  placeholder?: string; // default "Select or type a model..."
  compact?: boolean;
  title?: string;
}

export function SingleModelPicker(props: SingleModelPickerProps): JSX.Element {
  const { provider, value, onChange, compact = false, title } = props;
  const placeholder = props.placeholder ?? "Select or type a model...";
  const models = useProviderModels(provider);
  const [open, setOpen] = useState(false);
  const [text, setText] = useState(value);
  const [typed, setTyped] = useState(false);
  const [highlight, setHighlight] = useState(-1);
  const root = useRef<HTMLDivElement>(null);
  const placement = useDropdownPlacement(root, open);

  const { rows, extra } = useMemo(() => singleModelRows(models, text, typed), [models, text, typed]);

  const openList = () => {
    if (open) return;
    setOpen(true);
    setText(value);
    setTyped(false);
    setHighlight(-1);
  };
  // Leaving without choosing puts the field back to the model in use.
  const revert = () => {
    setOpen(false);
    setText(value);
    setTyped(false);
    setHighlight(-1);
  };
  const choose = (name: string) => {
    if (name !== value) onChange(name);
    setOpen(false);
    setText(name);
    setTyped(false);
    setHighlight(-1);
  };
  useClickOutside(root, open, revert);

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    const key = event.key;
    if (!open) {
      if (key === "ArrowDown" || key === "Enter") {
        event.preventDefault();
        openList();
      }
      return;
    }
    if (key === "ArrowDown" || key === "ArrowUp") {
      event.preventDefault();
      setHighlight((current) => moveHighlight(current, key === "ArrowDown" ? 1 : -1, rows.length));
    } else if (key === "Enter") {
      event.preventDefault();
      const typedName = text.trim();
      if (highlight >= 0 && rows[highlight]) choose(rows[highlight].name);
      else if (typedName) choose(typedName);
      else revert();
    } else if (key === "Escape") {
      event.preventDefault();
      revert();
    }
  };

  const classes = ["model-picker", "is-single", compact && "is-compact", open && "is-open"].filter(Boolean).join(" ");
  return (
    <div ref={root} className={classes}>
      <div className="model-field" title={title}>
        <input
          className="model-input"
          type="text"
          role="combobox"
          aria-expanded={open}
          aria-label="Model"
          value={open ? text : value}
          placeholder={placeholder}
          spellCheck={false}
          autoComplete="off"
          onChange={(event) => {
            if (!open) setOpen(true);
            setText(event.target.value);
            setTyped(true);
            setHighlight(-1);
          }}
          onClick={(event) => {
            if (open) return;
            openList();
            // Typing then replaces the current name instead of running on after it.
            event.currentTarget.select();
          }}
          onKeyDown={onKeyDown}
        />
        <span className="model-chevron" aria-hidden="true" />
      </div>
      {open && (
        <div className={placementClasses(placement)}>
          <SingleModelTable rows={rows} extra={extra} current={value} highlight={highlight} onChoose={choose} />
        </div>
      )}
    </div>
  );
}
