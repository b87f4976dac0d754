// Creates and loads the window's store inside the host, and keeps it in step with the other
// windows, other processes and the stored settings.

import type { Bridge } from "../bootstrap/bridge";
import { type ApiKeyCache, providerOfAccount } from "./apiKeys";
import type { ExtensionStorage } from "./extensionStorage";
import { loadState, Persistence, type SettingsHost } from "./persistence";
import { type AppStore, createAppStore, installAppStore } from "./store";

function sessionStorageOrNull(): Storage | null {
  try {
    return window.sessionStorage;
  } catch {
    return null;
  }
}

export function settingsHost(bridge: Bridge): SettingsHost {
  return {
    load: () => bridge.invoke("settings_load", {}),
    save: (state, base) =>
      bridge.invoke("settings_save", {
        state: state as unknown as Record<string, unknown>,
        base: base as unknown as Record<string, unknown>,
      }),
  };
}

let windowPersistence: Persistence | null = null;
let windowKeys: ApiKeyCache | null = null;

/** Reads the stored settings again (the Settings screen opens; the window is looked at again). */
export function refreshStoredSettings(): void {
  void windowPersistence?.refresh();
}

/** Sends the API keys still waiting for typing to pause, so nothing that starts next misses them. */
export function flushApiKeyWrites(): void {
  windowKeys?.flush();
}

/** Another process (quillmark-cli) may have changed the settings while the window was elsewhere. */
function refreshWhenLookedAt(): void {
  window.addEventListener("focus", refreshStoredSettings);
  document.addEventListener("visibilitychange", () => {
    if (document.visibilityState === "visible") refreshStoredSettings();
  });
  window.addEventListener("pagehide", flushApiKeyWrites);
}

export async function startAppStore(bridge: Bridge, keys: ApiKeyCache, extension: ExtensionStorage): Promise<AppStore> {
  const host = settingsHost(bridge);
  const session = sessionStorageOrNull();
  const loaded = await loadState(host, keys, session);
  const store = createAppStore(loaded.part, loaded.place);
  keys.reportTo((account, failure) =>
    store.getState().setApiKeyProblem(
      providerOfAccount(account),
      failure && { message: failure.error instanceof Error ? failure.error.message : String(failure.error), removing: failure.removing },
    ),
  );
  const persistence = new Persistence(store, host, keys, session);
  persistence.start();
  bridge.onHostEvent("qm:settings", (payload) => {
    const state = (payload as { state?: Record<string, unknown> } | null)?.state;
    if (state) persistence.applyFromOtherWindow(state);
  });
  bridge.onHostEvent("qm:storage", (payload) => {
    if (payload && typeof payload === "object") {
      extension.notifyStoredChanges(payload as Record<string, { oldValue: string | null; newValue: string | null }>);
    }
  });
  windowPersistence = persistence;
  windowKeys = keys;
  refreshWhenLookedAt();
  installAppStore(store);
  return store;
}
