// Small controls the settings tabs share: the On/Off switch, a titled section, a folding
// section and a password field with Show/Hide.

import { useState, type ReactNode } from "react";

export function OnOffSwitch({ on, onChange, label }: { on: boolean; onChange: (on: boolean) => void; label: string }) {
  return (
    <button
      type="button"
      role="switch"
      aria-checked={on}
      aria-label={label}
      className={`switch settings-switch${on ? " is-on" : ""}`}
      onClick={() => onChange(!on)}
    >
      <span className="switch-knob settings-switch-knob" aria-hidden="true" />
      <span className="settings-switch-text">{on ? "On" : "Off"}</span>
    </button>
  );
}

export function Section({ title, aside, children }: { title: string; aside?: ReactNode; children: ReactNode }) {
  return (
    <section className="card settings-section">
      <div className="settings-section-head">
        <h3 className="section-title">{title}</h3>
        {aside}
      </div>
      {children}
    </section>
  );
}

/** Folded until opened; the open state lasts as long as the screen. */
export function Fold({ title, badge, children }: { title: string; badge?: string; children: ReactNode }) {
  const [open, setOpen] = useState(false);
  return (
    <section className={`card settings-section settings-fold${open ? " is-open" : ""}`}>
      <button type="button" className="fold-head settings-fold-head" aria-expanded={open} onClick={() => setOpen(!open)}>
        <span className={`chevron settings-fold-arrow${open ? " is-open" : ""}`} aria-hidden="true" />
        <h3 className="section-title">{title}</h3>
        {badge && <span className="badge settings-badge">{badge}</span>}
      </button>
      {open && <div className="settings-fold-body">{children}</div>}
    </section>
  );
}

export function SecretField({
  value,
  placeholder,
  label,
  onChange,
}: {
  value: string;
  placeholder: string;
  label: string;
  onChange: (value: string) => void;
}) {
  const [shown, setShown] = useState(false);
  return (
    <div className="settings-secret">
      <input
        type={shown ? "text" : "password"}
        className="input settings-input"
        aria-label={label}
        value={value}
        placeholder={placeholder}
        autoComplete="off"
        spellCheck={false}
        onChange={(event) => onChange(event.target.value)}
      />
      <button type="button" className="secondary-button" onClick={() => setShown(!shown)}>
        {shown ? "Hide" : "Show"}
      </button>
    </div>
  );
}
