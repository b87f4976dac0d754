// The "Advanced" button that opens the Advanced Search panel, for every search box that offers it.
// Applying the panel hands its query to the box, which shows and runs it.

import { useState } from "react";

import { AdvancedSearchPanel } from "./AdvancedSearchPanel";

export function AdvancedSearchToggle(props: { onApply: (query: string) => void; small?: boolean; disabled?: boolean }) {
  const [open, setOpen] = useState(false);
  return (
    <>
      <button
        type="button"
        className={props.small ? "secondary-button is-small" : "secondary-button"}
        title="Advanced search"
        disabled={props.disabled}
        onClick={() => setOpen(!open)}
      >
        Advanced
      </button>
      {open && (
        <AdvancedSearchPanel
          onClose={() => setOpen(false)}
          onApply={(query) => {
            setOpen(false);
            props.onApply(query);
          }}
        />
      )}
    </>
  );
}
