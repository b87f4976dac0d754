// A slider that keeps its value while dragged and stores it on release; a double click sets
// the setting back to 0.

import { useEffect, useState } from "react";

export interface EditSliderProps {
  label: string;
  value: number;
  min: number;
  max: number;
  step?: number;
  format?: (value: number) => string;
  commit: (value: number) => void;
}

export function EditSlider({ label, value, min, max, step = 1, format = String, commit }: EditSliderProps) {
  const [local, setLocal] = useState(value);
  useEffect(() => setLocal(value), [value]);
  const store = () => {
    if (local !== value) commit(local);
  };
  return (
    <label className="edit-slider" onDoubleClick={() => commit(0)}>
      <span className="edit-slider-head">
        <span>{label}</span>
        <output>{format(local)}</output>
      </span>
      <input
        type="range"
        min={min}
        max={max}
        step={step}
        value={local}
        aria-label={label}
        onChange={(event) => setLocal(Number(event.target.value))}
        onPointerUp={store}
        onKeyUp={store}
        onBlur={store}
      />
    </label>
  );
}
