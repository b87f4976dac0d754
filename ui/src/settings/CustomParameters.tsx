// The primary model's custom parameters: name and value per row, typed values stored as
// booleans, numbers or text (customParameters.ts). Each row keeps its texts as typed, so "0."
// can become "0.5" and a name can pass through a taken one on its way to a free one; what the
// rules refuse is shown under the row and never stored.

import { useEffect, useState } from "react";

import {
  addParameter,
  customParameterValue,
  removeParameter,
  renameParameter,
  setParameterValue,
  type CustomParameters as Parameters,
  type ParameterValue,
} from "./customParameters";

interface RowProps {
  name: string;
  value: ParameterValue;
  /** Returns why the rename was refused, or null when it was stored. */
  rename: (to: string) => string | null;
  setValue: (value: ParameterValue) => void;
  remove: () => void;
}

function storedValueOf(text: string): ParameterValue | undefined {
  const typed = customParameterValue(text);
  return "value" in typed ? typed.value : undefined;
}

function ParameterRow({ name, value, rename, setValue, remove }: RowProps) {
  const [nameText, setNameText] = useState(name);
  const [valueText, setValueText] = useState(String(value));
  const [nameMessage, setNameMessage] = useState<string | null>(null);
  // The field is marked while it holds a refused name; the message outlives that.
  const [nameRefused, setNameRefused] = useState(false);
  const [valueMessage, setValueMessage] = useState<{ text: string; refused: boolean } | null>(null);
  // The name when the field was entered: a rename refused at the end goes back to it whole.
  const [nameWhenEntered, setNameWhenEntered] = useState(name);
  // Take a name or value that changed elsewhere, but not one this row's own text stands for.
  useEffect(() => setNameText(name), [name]);
  useEffect(() => {
    if (storedValueOf(valueText) === value) return;
    setValueText(String(value));
    setValueMessage(null);
  }, [value]);

  const typeName = (text: string) => {
    setNameText(text);
    const refusal = rename(text);
    setNameMessage(refusal);
    setNameRefused(refusal !== null);
  };
  const typeValue = (text: string) => {
    setValueText(text);
    const typed = customParameterValue(text);
    if ("refused" in typed) {
      setValueMessage({ text: typed.refused, refused: true });
      return;
    }
    setValueMessage(typed.note ? { text: typed.note, refused: false } : null);
    setValue(typed.value);
  };
  // Each letter renames the entry while the name is free. A name still refused when the field
  // is left undoes the whole rename (also the free names typed on the way to it); the message
  // stays to say why.
  const leaveName = () => {
    if (!nameRefused) return;
    setNameRefused(false);
    if (nameWhenEntered !== name && rename(nameWhenEntered) === null) return;
    setNameText(name);
  };
  // A refused value is not kept either: the field shows the stored value again.
  const leaveValue = () => {
    if (!valueMessage?.refused) return;
    setValueMessage({ text: valueMessage.text, refused: false });
    setValueText(String(value));
  };
  const messages = [nameMessage, valueMessage?.text ?? null].filter((message): message is string => message !== null);
  return (
    <div className="settings-param">
      <div className="settings-param-row">
        <input
          className={`input settings-input${nameRefused ? " is-invalid" : ""}`}
          aria-label="Parameter name"
          aria-invalid={nameRefused}
          placeholder="key"
          value={nameText}
          spellCheck={false}
          onChange={(event) => typeName(event.target.value)}
          onFocus={() => setNameWhenEntered(name)}
          onBlur={leaveName}
        />
        <input
          className={`input settings-input${valueMessage?.refused ? " is-invalid" : ""}`}
          aria-invalid={valueMessage?.refused === true}
          aria-label={`Value of ${name}`}
          placeholder="value"
          value={valueText}
          spellCheck={false}
          onChange={(event) => typeValue(event.target.value)}
          onBlur={leaveValue}
        />
        <button type="button" className="icon-button settings-icon" title="Remove parameter" aria-label={`Remove ${name}`} onClick={remove}>
          ×
        </button>
      </div>
      {messages.map((message) => (
        <p key={message} className="field-hint settings-param-message" role="status">
          {message}
        </p>
      ))}
    </div>
  );
}

export function CustomParameters({
  params,
  emptyText,
  onChange,
}: {
  params: Parameters;
  emptyText: string;
  onChange: (params: Parameters) => void;
}) {
  const entries = Object.entries(params);
  return (
    <div className="settings-params">
      {entries.length === 0 && <p className="settings-muted">{emptyText}</p>}
      {entries.map(([name, value], index) => (
        // Rows are keyed by place: a rename keeps the entry where it was, so focus stays.
        <ParameterRow
          key={index}
          name={name}
          value={value}
          rename={(to) => {
            const outcome = renameParameter(params, name, to);
            if ("refused" in outcome) return outcome.refused;
            if (outcome.params !== params) onChange(outcome.params);
            return null;
          }}
          setValue={(typed) => onChange(setParameterValue(params, name, typed))}
          remove={() => onChange(removeParameter(params, name))}
        />
      ))}
      <button type="button" className="secondary-button is-small settings-add" onClick={() => onChange(addParameter(params))}>
        + Add Parameter
      </button>
    </div>
  );
}
