// The primary model's custom parameters: name and value per row, typed values stored as
// booleans, numbers or text. Each row keeps the text as typed, so "0." can become "0.5".

import { useEffect, useState } from "react";

import {
  addParameter,
  customParameterValue,
  removeParameter,
  renameParameter,
  setParameterValue,
  type CustomParameters as Parameters,
  type ParameterValue,
} from "./settingsRules";

interface RowProps {
  name: string;
  value: ParameterValue;
  rename: (to: string) => void;
  setValue: (text: string) => void;
  remove: () => void;
}

function ParameterRow({ name, value, rename, setValue, remove }: RowProps) {
  const [text, setText] = useState(String(value));
  useEffect(() => {
    // Take a value that changed elsewhere, but not one this row's own text stands for.
    if (customParameterValue(text) !== value) setText(String(value));
  }, [value]);
  return (
    <div className="settings-param-row">
      <input
        className="input settings-input"
        aria-label="Parameter name"
        placeholder="key"
        value={name}
        spellCheck={false}
        onChange={(event) => rename(event.target.value)}
      />
      <input
        className="input settings-input"
        aria-label={`Value of ${name}`}
        placeholder="value"
        value={text}
        spellCheck={false}
        onChange={(event) => {
          setText(event.target.value);
          setValue(event.target.value);
        }}
      />
      <button type="button" className="icon-button settings-icon" title="Remove parameter" aria-label={`Remove ${name}`} onClick={remove}>
        ×
      </button>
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
          rename={(to) => onChange(renameParameter(params, name, to))}
          setValue={(text) => onChange(setParameterValue(params, name, text))}
          remove={() => onChange(removeParameter(params, name))}
        />
      ))}
      <button type="button" className="secondary-button is-small settings-add" onClick={() => onChange(addParameter(params))}>
        + Add Parameter
      </button>
    </div>
  );
}
