// The text field both pickers open from: the typed text or the current choice, a count badge
// for several models, and the open/closed chevron.

import type { KeyboardEvent } from "react";

export interface PickerFieldProps {
  label: string;
  value: string;
  placeholder: string;
  open: boolean;
  title?: string;
  /** Closed with a choice the placeholder names it, so it is drawn as a value. */
  placeholderIsChoice?: boolean;
  /** The number of chosen models, shown when above 1. */
  count?: number;
  onType: (text: string) => void;
  onClick: (input: HTMLInputElement) => void;
  onKeyDown: (event: KeyboardEvent<HTMLInputElement>) => void;
}

export function PickerField(props: PickerFieldProps) {
  const { open, count = 0 } = props;
  return (
    <div className="model-field" title={props.title}>
      <input
        className={["input", "model-input", props.placeholderIsChoice && "has-choice", count > 1 && "has-badge"].filter(Boolean).join(" ")}
        type="text"
        role="combobox"
        aria-expanded={open}
        aria-label={props.label}
        value={props.value}
        placeholder={props.placeholder}
        spellCheck={false}
        autoComplete="off"
        onChange={(event) => props.onType(event.target.value)}
        onClick={(event) => props.onClick(event.currentTarget)}
        onKeyDown={props.onKeyDown}
      />
      {count > 1 && <span className="badge is-accent model-badge">{count}</span>}
      <span className="model-chevron" aria-hidden="true" />
    </div>
  );
}

export function pickerClasses(...flags: (string | false | undefined)[]): string {
  return ["model-picker", ...flags].filter(Boolean).join(" ");
}
