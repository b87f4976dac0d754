// The single-model picker: the field shows the current model; opening it lists the provider's
// models by value, typing filters them, and any typed name may be used as a custom model.

import { useMemo, useRef, useState } from "react";

import type { ProviderId } from "../state/types";
import { PickerField, pickerClasses } from "./PickerField";
import { pickerKeyHandler } from "./pickerKeys";
import { singleModelRows } from "./pickerRules";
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

  // Enter takes the highlighted row, else the typed name; with nothing typed it leaves as it was.
  const enter = () => {
    const typedName = text.trim();
    if (highlight >= 0 && rows[highlight]) choose(rows[highlight].name);
    else if (typedName) choose(typedName);
    else revert();
  };
  const onKeyDown = pickerKeyHandler({ open, rowCount: rows.length, onOpen: openList, setHighlight, onEnter: enter, onLeave: revert });

  const classes = pickerClasses("is-single", compact && "is-compact", open && "is-open");
  return (
    <div ref={root} className={classes}>
      <PickerField
        label="Model"
        value={open ? text : value}
        placeholder={placeholder}
        open={open}
        title={title}
        onType={(typedText) => {
          setOpen(true);
          setText(typedText);
          setTyped(true);
          setHighlight(-1);
        }}
        onClick={(input) => {
          if (open) return;
          openList();
          // Typing then replaces the current name instead of running on after it.
          input.select();
        }}
        onKeyDown={onKeyDown}
      />
      {open && (
        <div className={placementClasses(placement)}>
          <SingleModelTable rows={rows} extra={extra} current={value} highlight={highlight} onChoose={choose} />
        </div>
      )}
    </div>
  );
}
