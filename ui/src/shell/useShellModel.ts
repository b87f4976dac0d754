// What the shell reads and changes: the current view, the theme setting and the API-key card's
// state. The window's store owns these once it exists; until then the shell keeps them itself,
// reading the shared settings part once at start.

import { useCallback, useEffect, useState } from "react";

import { invoke } from "../bootstrap/bridge";
import type { ProviderId } from "./links";
import type { ThemeSetting, ViewName } from "./views";

export interface ShellModel {
  view: ViewName;
  setView: (view: ViewName) => void;
  openHelp: () => void;
  theme: ThemeSetting;
  selectedProvider: ProviderId;
  selectProvider: (provider: ProviderId) => void;
  apiKeyFor: (provider: ProviderId) => string;
  apiKeyAlertDismissed: boolean;
  dismissApiKeyAlert: () => void;
  remoteBatchCount: number;
  libraryCleanupCount: number;
  version: string | null;
}

const KEY_ACCOUNTS: ProviderId[] = ["openrouter", "google", "openai", "anthropic"];

function useStoredSettings(setTheme: (t: ThemeSetting) => void, setProvider: (p: ProviderId) => void) {
  useEffect(() => {
    invoke("settings_load", {})
      .then((reply) => {
        const settings = (reply.state?.settings ?? {}) as { theme?: ThemeSetting; selectedProvider?: ProviderId };
        if (settings.theme) setTheme(settings.theme);
        if (settings.selectedProvider) setProvider(settings.selectedProvider);
      })
      .catch((error: Error) => console.warn("[Quillmark] settings_load:", error.message));
  }, [setTheme, setProvider]);
}

function useApiKeys(): Record<string, string> {
  const [keys, setKeys] = useState<Record<string, string>>({});
  useEffect(() => {
    invoke("credential_get_many", { accounts: KEY_ACCOUNTS.map((provider) => `apiKey.${provider}`) })
      .then(setKeys)
      .catch((error: Error) => console.warn("[Quillmark] credential_get_many:", error.message));
  }, []);
  return keys;
}

function useVersion(): string | null {
  const [version, setVersion] = useState<string | null>(null);
  useEffect(() => {
    invoke("app_info", {})
      .then((info) => setVersion(info.version))
      .catch(() => setVersion(null));
  }, []);
  return version;
}

export function useShellModel(): ShellModel {
  const [view, setView] = useState<ViewName>("queue");
  const [theme, setTheme] = useState<ThemeSetting>("system");
  const [selectedProvider, selectProvider] = useState<ProviderId>("openrouter");
  const [apiKeyAlertDismissed, setDismissed] = useState(false);
  useStoredSettings(setTheme, selectProvider);
  const keys = useApiKeys();
  const version = useVersion();

  const openHelp = useCallback(() => setView("help"), []);
  const apiKeyFor = useCallback((provider: ProviderId) => keys[`apiKey.${provider}`] ?? "", [keys]);
  const dismissApiKeyAlert = useCallback(() => setDismissed(true), []);

  return {
    view,
    setView,
    openHelp,
    theme,
    selectedProvider,
    selectProvider,
    apiKeyFor,
    apiKeyAlertDismissed,
    dismissApiKeyAlert,
    remoteBatchCount: 0,
    libraryCleanupCount: 0,
    version,
  };
}
