// A name edited in place, as libraries and groups are renamed: Enter or leaving the field keeps
// the trimmed name, Escape or a blank name keeps the old one. Whichever comes first is the
// answer: the blur that follows Enter or Escape is not a second one.

import { useRef, useState } from "react";

interface Props {
  name: string;
  /** The field's accessible name ("Library name"). */
  label: string;
  /** Called once, when the field has its answer. */
  onClose: () => void;
  /** Called with the new name when it differs from `name`. */
  onRename: (name: string) => void;
}

export function RenameField({ name, label, onClose, onRename }: Props) {
  const [value, setValue] = useState(name);
  const answered = useRef(false);
  const answer = (given: string | null) => {
    if (answered.current) return;
    answered.current = true;
    onClose();
    const trimmed = given?.trim() ?? "";
    if (trimmed !== "" && trimmed !== name) onRename(trimmed);
  };
  return (
    <input
      className="input library-name-field"
      aria-label={label}
      autoFocus
      value={value}
      onChange={(event) => setValue(event.target.value)}
      onBlur={() => answer(value)}
      onKeyDown={(event) => {
        if (event.key === "Enter") answer(value);
        if (event.key === "Escape") answer(null);
      }}
    />
  );
}
