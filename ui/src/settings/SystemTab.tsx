// The System tab: the colour theme, and the maintained model list with a manual check.

import { useCallback, useEffect, useState } from "react";

import { bridge, invoke } from "../bootstrap/bridge";
import type { ModelsRefreshReply, ModelsStatus } from "../bootstrap/commands";
import { runUpdateCheck, updateOutcomeText } from "../bootstrap/updateCheck";
import { appStore, useAppState } from "../state/store";
import type { ThemeSetting } from "../state/types";
import { Section } from "./controls";
import { lastCheckedText, refreshOutcome, remoteVersionText } from "./modelUpdateRules";

const THEMES: ThemeSetting[] = ["system", "light", "dark"];

function ThemeChoice() {
  const theme = useAppState((state) => state.settings.theme);
  return (
    <Section title="User Interface">
      <p className="settings-muted">Customize Quillmark's appearance via system, light, or dark mode.</p>
      <div className="settings-radios" role="radiogroup" aria-label="Theme">
        {THEMES.map((option) => (
          <label key={option} className={`settings-radio${theme === option ? " is-checked" : ""}`}>
            <input
              type="radio"
              name="theme"
              value={option}
              checked={theme === option}
              onChange={() => appStore().getState().setTheme(option)}
            />
            <span>{option}</span>
          </label>
        ))}
      </div>
    </Section>
  );
}

function ModelUpdates() {
  const [status, setStatus] = useState<ModelsStatus | null>(null);
  const [checking, setChecking] = useState(false);
  const [outcome, setOutcome] = useState<{ ok: boolean; text: string } | null>(null);
  const [appOutcome, setAppOutcome] = useState<{ ok: boolean; text: string } | null>(null);

  const readStatus = useCallback(() => {
    invoke("models_status", {})
      .then(setStatus)
      .catch((error: Error) => console.warn("[Quillmark] models_status:", error.message));
  }, []);
  useEffect(readStatus, [readStatus]);

  const check = async () => {
    setChecking(true);
    setOutcome(null);
    setAppOutcome(null);
    let reply: ModelsRefreshReply | null = null;
    try {
      reply = await invoke("models_refresh", { forced: true });
    } catch (error) {
      console.warn("[Quillmark] models_refresh:", (error as Error).message);
    }
    setOutcome(refreshOutcome(reply));
    readStatus();
    // The app itself too, past the hourly limit: a newer version is offered as at start-up.
    if (bridge().available) setAppOutcome(updateOutcomeText(await runUpdateCheck(bridge(), { forced: true })));
    setChecking(false);
  };

  return (
    <Section title="Model Updates">
      <p className="settings-muted">
        Model definitions are checked for updates every 3 hours and when you open Quillmark. You can also check manually.
      </p>
      <div className="settings-facts">
        <p data-testid="models-version">{remoteVersionText(status)}</p>
        <p data-testid="models-checked">{lastCheckedText(status, (ms) => new Date(ms).toLocaleString())}</p>
      </div>
      <div className="settings-inline">
        <button type="button" className="secondary-button" disabled={checking} onClick={() => void check()}>
          {checking ? "Checking..." : "Check for Updates"}
        </button>
        {[outcome, appOutcome].map(
          (shown, index) =>
            shown && (
              <span key={index} className={`settings-result ${shown.ok ? "is-ok" : "is-error"}`} role="status">
                <span aria-hidden="true">{shown.ok ? "✓" : "✗"}</span> {shown.text}
              </span>
            ),
        )}
      </div>
    </Section>
  );
}

export function SystemTab() {
  return (
    <div className="settings-system">
      <ThemeChoice />
      <ModelUpdates />
    </div>
  );
}
