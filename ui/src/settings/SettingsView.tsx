// The settings view: back to the New screen, the tabs, and under them the version and the
// privacy policy. Every change is stored at once; there is nothing to save or cancel.

import { useEffect, useState, type ReactNode } from "react";

import { PRIVACY_POLICY_PAGE } from "../shell/links";
import { TabBar } from "../shell/TabBar";
import { openExternal } from "../shell/openExternal";
import { useAppVersion } from "../shell/useAppVersion";
import { flushApiKeyWrites, refreshStoredSettings } from "../state/startup";
import { appStore } from "../state/store";
import type { ProviderId } from "../state/types";
import { ExportsTab } from "./ExportsTab";
import { LibraryTab } from "./LibraryTab";
import { ModelsTab } from "./ModelsTab";
import { StorageTab } from "./StorageTab";
import { SystemTab } from "./SystemTab";
import { SETTINGS_TABS, type SettingsTab } from "./settingsRules";
import { useSettingsDefaults } from "./useSettingsDefaults";
import "./settings.css";

export function SettingsView() {
  // Always Models when the view opens, editing the provider that transcribes.
  const [tab, setTab] = useState<SettingsTab>("models");
  const [edited, setEdited] = useState<ProviderId>(() => appStore().getState().settings.selectedProvider);
  const defaults = useSettingsDefaults();
  const version = useAppVersion();
  // Shows what is stored now, also what quillmark-cli changed; a key typed just before leaving
  // is sent at once, so a run started next finds it.
  useEffect(() => {
    refreshStoredSettings();
    return flushApiKeyWrites;
  }, []);
  const chooseTab = (next: SettingsTab) => {
    setTab(next);
    refreshStoredSettings();
  };

  let panel: ReactNode = null;
  if (tab === "models") panel = <ModelsTab edited={edited} setEdited={setEdited} defaults={defaults} />;
  if (tab === "library") panel = <LibraryTab />;
  if (tab === "storage") panel = <StorageTab />;
  if (tab === "exports") panel = <ExportsTab defaults={defaults} />;
  if (tab === "system") panel = <SystemTab />;

  return (
    <section className="settings-view" data-view="settings">
      <header className="settings-head">
        <button type="button" className="icon-button is-outlined settings-back" title="Back" aria-label="Back" onClick={() => appStore().getState().setView("queue")}>
          ←
        </button>
        <h1>Settings</h1>
      </header>
      <TabBar label="Settings" tabs={SETTINGS_TABS} open={tab} choose={chooseTab} />
      <div className="settings-panel" role="tabpanel" data-tab={tab}>
        {panel}
      </div>
      <footer className="settings-foot">
        <span data-testid="settings-version">{version ? `v${version}` : ""}</span>
        <a
          href={PRIVACY_POLICY_PAGE}
          onClick={(event) => {
            event.preventDefault();
            openExternal(PRIVACY_POLICY_PAGE);
          }}
        >
          View Privacy Policy
        </a>
      </footer>
    </section>
  );
}
