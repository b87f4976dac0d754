// The two resets of the Models tab: the primary model's settings, and the whole provider after
// a native question (declining changes nothing).

export function ResetModelButton({ reset }: { reset: (() => void) | null }) {
  return (
    <button type="button" className="secondary-button is-small settings-small-button" disabled={!reset} onClick={() => reset?.()}>
      Reset
    </button>
  );
}

export function ProviderResetButton({
  label,
  reset,
  afterReset,
}: {
  label: string;
  reset: (() => void) | null;
  afterReset?: () => void;
}) {
  return (
    <div className="settings-reset-row">
      <button
        type="button"
        className="danger-button settings-danger"
        disabled={!reset}
        onClick={() => {
          if (!reset || !window.confirm(`Reset ${label} settings to defaults?`)) return;
          reset();
          afterReset?.();
        }}
      >
        Reset {label} to Defaults
      </button>
    </div>
  );
}
