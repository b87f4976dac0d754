// The models a provider's pickers offer, ordered by value (highest first). One set of lists per
// window, made on first use and refreshed when the host says the maintained list changed.

import { useCallback, useSyncExternalStore } from "react";

import { bridge, invoke } from "../bootstrap/bridge";
import type { PickerModel } from "../bootstrap/commands";
import type { ProviderId } from "../state/types";
import { ProviderModelLists } from "./providerModelLists";

let windowLists: ProviderModelLists | null = null;

function connectedBridgeOrNull() {
  try {
    return bridge();
  } catch {
    return null;
  }
}

function providerModelLists(): ProviderModelLists {
  if (windowLists) return windowLists;
  const lists = new ProviderModelLists((provider) => invoke("models_picker", { provider }));
  connectedBridgeOrNull()?.onHostEvent("qm:models", () => lists.refresh());
  windowLists = lists;
  return lists;
}

/** Only for tests that start a fresh window's worth of lists. */
export function forgetProviderModelLists(): void {
  windowLists = null;
}

export function useProviderModels(provider: ProviderId): readonly PickerModel[] {
  const lists = providerModelLists();
  const subscribe = useCallback((listener: () => void) => lists.subscribe(provider, listener), [lists, provider]);
  const snapshot = useCallback(() => lists.get(provider), [lists, provider]);
  return useSyncExternalStore(subscribe, snapshot);
}
