// What the shell reads from and changes in the window's store: the view, the theme setting,
// the selected provider with its key, and the window-lived API-key card dismissal.

import { useCallback, useState } from "react";

import { appStore, useAppState } from "../state/store";
import type { ViewName as StoreViewName } from "../state/types";
import type { ProviderId } from "./links";
import { useAppVersion } from "./useAppVersion";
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

export function useShellModel(): ShellModel {
  const view = useAppState((state) => state.view) as ViewName;
  const theme = useAppState((state) => state.settings.theme);
  const selectedProvider = useAppState((state) => state.settings.selectedProvider);
  const providers = useAppState((state) => state.settings.providers);
  // Lasts as long as the window's page: a reload or a new window shows the card again.
  const [apiKeyAlertDismissed, setDismissed] = useState(false);
  const version = useAppVersion();
  const remoteBatchCount = useAppState((state) => Object.keys(state.remoteProgress).length);

  // The run and image-preparation screens add their views to the store's list when they land;
  // the header only ever asks for views the store already knows.
  const setView = useCallback((next: ViewName) => appStore().getState().setView(next as StoreViewName), []);
  const openHelp = useCallback(() => appStore().getState().openHelp(), []);
  const selectProvider = useCallback(
    (provider: ProviderId) => appStore().getState().updateSettings({ selectedProvider: provider }),
    [],
  );
  const apiKeyFor = useCallback((provider: ProviderId) => providers[provider]?.apiKey ?? "", [providers]);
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
    // Library clean-ups put their count here when they land.
    remoteBatchCount,
    libraryCleanupCount: 0,
    version,
  };
}
