// The small picker a group's colour dot opens: the ten palette colours and a free colour.

import { useEffect, useRef } from "react";

import { PALETTE } from "./groupRules";

interface Props {
  current: string;
  onPick: (color: string) => void;
  onClose: () => void;
}

export function ColorPicker({ current, onPick, onClose }: Props) {
  const box = useRef<HTMLDivElement>(null);
  const custom = useRef<HTMLInputElement>(null);
  // The native "change" fires once the chooser closes; React's onChange would write the groups
  // file on every move of the pointer inside it.
  useEffect(() => {
    const input = custom.current;
    const onChange = () => input && onPick(input.value);
    input?.addEventListener("change", onChange);
    return () => input?.removeEventListener("change", onChange);
  }, [onPick]);
  useEffect(() => {
    const onPointer = (event: PointerEvent) => {
      if (box.current && !box.current.contains(event.target as Node)) onClose();
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") onClose();
    };
    document.addEventListener("pointerdown", onPointer);
    document.addEventListener("keydown", onKey);
    return () => {
      document.removeEventListener("pointerdown", onPointer);
      document.removeEventListener("keydown", onKey);
    };
  }, [onClose]);
  const same = (a: string, b: string) => a.toLowerCase() === b.toLowerCase();
  return (
    <div className="group-color-picker card" ref={box} role="listbox" aria-label="Group color">
      <div className="group-color-swatches">
        {PALETTE.map((color) => (
          <button
            key={color}
            type="button"
            role="option"
            aria-selected={same(color, current)}
            className={`group-color-swatch${same(color, current) ? " is-current" : ""}`}
            style={{ background: color }}
            title={color}
            onClick={() => onPick(color)}
          />
        ))}
      </div>
      <label className="group-color-custom">
        <span>Custom</span>
        <input ref={custom} type="color" title="Pick a custom color" defaultValue={/^#[0-9a-f]{6}$/i.test(current) ? current : "#888888"} />
      </label>
    </div>
  );
}
