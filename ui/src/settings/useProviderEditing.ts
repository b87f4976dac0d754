// The record of the provider being edited and the changes the Models tab makes to it. Every
// change goes through the store's updateProviderConfig, which saves it (keys to the credential
// store) and tells the other windows.

import { useCallback } from "react";

import { appStore, useAppState } from "../state/store";
import type { ModelSettings, ProviderId, ProviderSettings, Settings } from "../state/types";
import { resetModelSettings } from "./settingsRules";

export type ModelRole = "primaryModel" | "fallbackModel";

export interface ProviderEditing {
  record: ProviderSettings | null;
  update: (partial: Partial<ProviderSettings>) => void;
  /** Writes {current model settings, the changed fields over them}. */
  changeModel: (role: ModelRole, partial: Partial<ModelSettings>) => void;
  /** The default primary model over the current one (null until the defaults are known). */
  resetPrimary: (() => void) | null;
  /** The whole default record over the stored one, the key included. */
  resetAll: (() => void) | null;
}

function currentRecord(provider: ProviderId, defaults: Settings | null): ProviderSettings | null {
  return appStore().getState().settings.providers[provider] ?? defaults?.providers[provider] ?? null;
}

export function useProviderEditing(provider: ProviderId, defaults: Settings | null): ProviderEditing {
  const stored = useAppState((state) => state.settings.providers[provider]);
  const record = stored ?? defaults?.providers[provider] ?? null;

  const update = useCallback(
    (partial: Partial<ProviderSettings>) => appStore().getState().updateProviderConfig(provider, partial),
    [provider],
  );
  const changeModel = useCallback(
    (role: ModelRole, partial: Partial<ModelSettings>) => {
      const current = currentRecord(provider, defaults);
      if (!current) return;
      update({ [role]: { ...current[role], ...partial } });
    },
    [provider, defaults, update],
  );
  const fallbackDefaults = defaults?.providers[provider];
  const resetPrimary = fallbackDefaults
    ? () => {
        const current = currentRecord(provider, defaults);
        if (current) update({ primaryModel: resetModelSettings(current.primaryModel, fallbackDefaults.primaryModel) });
      }
    : null;
  const resetAll = fallbackDefaults ? () => update({ ...fallbackDefaults }) : null;
  return { record, update, changeModel, resetPrimary, resetAll };
}
