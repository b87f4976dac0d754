// Everything the page does before the application's screens load, in this order: the
// extension storage, (inside the host) the window's API keys, keyboard forwarding, outside
// links and the update check 8 s later, the platform object, the desktop help topic and the
// search operators, then (inside the host) the store and the theme sync, and last the screens. The store loads after the bridge
// exists because loading reads through it.

import { addDesktopTopic } from "../help/helpTopics";
import { setSearchOperators } from "../help/searchOperators";
import { ApiKeyCache, apiKeyAccount } from "../state/apiKeys";
import { browserStorageBackend, installExtensionStorage, type StorageBackend } from "../state/extensionStorage";
import { startAppStore } from "../state/startup";
import type { AppStore } from "../state/store";
import { checkModelListOnOpen } from "../models/modelsCheck";
import { installCleanupEvents } from "../library/batchcleanup/batchCleanupActions";
import { installLibraryEvents } from "../library/libraryEvents";
import { installJobsEvents } from "../processing/jobsEvents";
import { installRunEvents } from "../processing/runEvents";
import { installWindowRestore } from "../restore/windowRestore";
import { providerTable, setProviderTable } from "../state/providers";
import { type Bridge, connectBridge } from "./bridge";
import { installKeyboardForwarding } from "./keyboard";
import { installOutsideLinks } from "./outsideLinks";
import { publishPlatform } from "./platform";
import { showSavedNotice } from "./savedNotice";
import { startThemeSync } from "./themeSync";
import { scheduleUpdateCheck } from "./updateCheck";

function hostStorageBackend(bridge: Bridge): StorageBackend {
  return {
    get: (keys) => bridge.invoke("local_storage_get", { keys }),
    set: (items) => bridge.invoke("local_storage_set", { items }),
    remove: (keys) => bridge.invoke("local_storage_remove", { keys }),
    keys: (prefix) => bridge.invoke("local_storage_keys", { prefix }),
  };
}

function credentialCache(bridge: Bridge): ApiKeyCache {
  return new ApiKeyCache({
    getMany: (accounts) => bridge.invoke("credential_get_many", { accounts }),
    set: (account, value) => bridge.invoke("credential_set", { account, value }),
    remove: (account) => bridge.invoke("credential_delete", { account }),
  });
}

/** The help's operator table comes from the core's own list; without it the table is empty. */
async function loadSearchOperators(bridge: Bridge): Promise<void> {
  try {
    setSearchOperators(await bridge.invoke("search_operators", {}));
  } catch (error) {
    console.error("[Quillmark] the search operators could not be loaded:", error);
  }
}

declare global {
  interface Window {
    __qmTestHooks?: boolean;
    __qmStore?: AppStore;
  }
}

export async function bootstrap(loadScreens: () => void): Promise<void> {
  const bridge = await connectBridge();
  const inHost = bridge.available;
  const extension = installExtensionStorage(inHost ? hostStorageBackend(bridge) : browserStorageBackend(window.localStorage));
  let keys: ApiKeyCache | null = null;
  const operators = inHost ? loadSearchOperators(bridge) : Promise.resolve();
  if (inHost) {
    // The screens name providers only through the core's table, so it is read before them.
    setProviderTable(await bridge.invoke("providers_table", {}));
    keys = credentialCache(bridge);
    // Every provider's account, so a key stored from quillmark-cli is seen on the first start.
    await keys.load(providerTable().map((row) => apiKeyAccount(row.id)));
    installKeyboardForwarding();
    installOutsideLinks();
    bridge.onHostEvent("qm:saved", (payload) => showSavedNotice(payload));
    scheduleUpdateCheck(bridge);
  }
  publishPlatform(inHost, (jpegBase64) => bridge.invoke("ocr_words", { jpegBase64 }));
  // Before the help is first used: its index is built once, with this topic and the operators.
  addDesktopTopic();
  await operators;
  if (inHost && keys) {
    try {
      const store = await startAppStore(bridge, keys, extension);
      startThemeSync(store);
      installWindowRestore(bridge, store);
      installRunEvents((name, handler) => bridge.onHostEvent(name, handler), store);
      installLibraryEvents((name, handler) => bridge.onHostEvent(name, handler), store, () =>
        bridge.invoke("library_list", {}),
      );
      installJobsEvents((name, handler) => bridge.onHostEvent(name, handler), store);
      installCleanupEvents((name, handler) => bridge.onHostEvent(name, handler), store);
      void checkModelListOnOpen(bridge);
      // End-to-end tests drive the store as the screens do; the host marks such runs.
      if (window.__qmTestHooks) window.__qmStore = store;
    } catch (error) {
      console.error("[Quillmark] the settings could not be loaded:", error);
    }
  }
  loadScreens();
}
