// The run bar's Start button: its label, the badge with pages, models and the estimate, and a
// tooltip that says what a click does or why it cannot start yet.

export interface StartButtonProps {
  label: string;
  /** Null with an empty queue: no badge. */
  badge: string | null;
  tooltip: string;
  ready: boolean;
  start: () => void;
}

export function StartButton({ label, badge, tooltip, ready, start }: StartButtonProps) {
  return (
    <button
      type="button"
      className="primary-button start-button"
      title={tooltip}
      aria-disabled={!ready}
      data-ready={ready ? "yes" : "no"}
      onClick={() => ready && start()}
    >
      <span className="start-label">{label}</span>
      {badge && <span className="start-badge">{badge}</span>}
    </button>
  );
}
