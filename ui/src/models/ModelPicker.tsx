// The several-models picker: a search field over the provider's models with a dropdown table,
// at most `maxModels` chosen. For the local server it collects typed names instead.

import { useEffect, useMemo, useRef, useState } from "react";

import { offersCatalogueModels } from "../state/providers";
import type { ProviderId } from "../state/types";
import { LocalModelList } from "./LocalModelList";
import { ModelTable } from "./ModelTable";
import { PickerField, pickerClasses } from "./PickerField";
import { pickerKeyHandler } from "./pickerKeys";
import {
  canAddCustom,
  fieldPlaceholder,
  INITIAL_SORT,
  MAX_PICKED_MODELS,
  nextSort,
  severalModelRows,
  type SortColumn,
  toggleChoice,
} from "./pickerRules";
import { useClickOutside } from "./useClickOutside";
import { placementClasses, useDropdownPlacement } from "./useDropdownPlacement";
import { useProviderModels } from "./useProviderModels";

import "./models.css";

export interface ModelPickerProps {
  provider: ProviderId;
  values: string[];
  onChange: (values: string[]) => void;
  placeholder?: string; // shown closed with nothing chosen; default "Select model..."
  compact?: boolean;
  title?: string; // tooltip of the field
  maxModels?: number; // default 10
}

export function ModelPicker(props: ModelPickerProps): JSX.Element {
  const { provider, values, onChange, compact = false, title } = props;
  const placeholder = props.placeholder ?? "Select model...";
  const maxModels = props.maxModels ?? MAX_PICKED_MODELS;
  const local = !offersCatalogueModels(provider);
  const models = useProviderModels(provider);
  const [open, setOpen] = useState(false);
  const [text, setText] = useState("");
  // The highlight follows its model by name: choosing one moves it up among the chosen.
  const [highlighted, setHighlighted] = useState<string | null>(null);
  const [sort, setSort] = useState(INITIAL_SORT);
  const root = useRef<HTMLDivElement>(null);
  const placement = useDropdownPlacement(root, open);

  const rows = useMemo(() => (local ? [] : severalModelRows(models, values, text, sort)), [local, models, values, text, sort]);
  const customAllowed = canAddCustom(text, values, models, maxModels);
  const highlight = highlighted === null ? -1 : rows.findIndex((row) => row.name === highlighted);

  const close = () => {
    setOpen(false);
    setText("");
    setHighlighted(null);
  };
  useClickOutside(root, open, close);
  useEffect(close, [provider]);

  const change = (next: string[]) => {
    if (next.length !== values.length || next.some((name, i) => name !== values[i])) onChange(next);
  };
  const toggle = (name: string) => change(toggleChoice(values, name, maxModels));
  const addTyped = () => {
    if (!customAllowed) return;
    change([...values, text.trim()]);
    setText("");
    setHighlighted(null);
  };
  const sortBy = (column: SortColumn) => {
    setSort((current) => nextSort(current, column));
    setHighlighted(null);
  };

  const onKeyDown = pickerKeyHandler({
    open,
    rowCount: rows.length,
    onOpen: () => setOpen(true),
    setHighlight: (move) => setHighlighted(rows[move(highlight)]?.name ?? null),
    // Enter toggles the highlighted model, or adds the typed name when nothing is highlighted.
    onEnter: () => (highlight >= 0 && rows[highlight] ? toggle(rows[highlight].name) : addTyped()),
    onLeave: close,
  });

  const classes = pickerClasses(compact && "is-compact", open && "is-open", local && "is-local");
  return (
    <div ref={root} className={classes}>
      <PickerField
        label="Models"
        value={text}
        placeholder={fieldPlaceholder(open, local, values, placeholder)}
        open={open}
        title={title}
        placeholderIsChoice={values.length > 0}
        count={values.length}
        onType={(typed) => {
          setText(typed);
          setHighlighted(null);
          setOpen(true);
        }}
        onClick={() => setOpen(true)}
        onKeyDown={onKeyDown}
      />
      {open && (
        <div className={placementClasses(placement)}>
          {local ? (
            <LocalModelList
              chosen={values}
              text={text}
              canAdd={customAllowed}
              onAdd={addTyped}
              onRemove={(name) => change(values.filter((other) => other !== name))}
              onClear={() => change([])}
            />
          ) : (
            <ModelTable
              rows={rows}
              chosen={values}
              highlight={highlight}
              sort={sort}
              maxModels={maxModels}
              customText={customAllowed ? text : null}
              onSort={sortBy}
              onToggle={toggle}
              onClear={() => change([])}
              onAddCustom={addTyped}
            />
          )}
        </div>
      )}
    </div>
  );
}
