import { describe, expect, it, vi } from "vitest";

import { ApiKeyCache } from "./apiKeys";
import { ExtensionStorage, type StorageBackend } from "./extensionStorage";
import { loadState, Persistence, STORAGE_KEY, type SettingsHost } from "./persistence";
import { normalisePlace } from "./place";
import { createAppStore, mergeSettings } from "./store";
import type { Settings, SettingsPart } from "./types";

// A settings record as the core hands it out (only the fields these tests look at matter).
function settingsPart(): SettingsPart {
  const provider = (model: string) => ({
    apiKey: "",
    fallbackEnabled: false,
    activePromptId: "default-prompt",
    primaryModel: { model } as never,
    fallbackModel: { model: `${model}-fallback` } as never,
  });
  const settings = {
    selectedProvider: "openrouter",
    selectedModels: ["a"],
    theme: "system",
    providers: {
      openrouter: provider("or"),
      google: provider("g"),
      openai: provider("oa"),
      anthropic: provider("an"),
      local: { ...provider("llava:7b"), baseUrl: "http://localhost:11434/v1" },
    },
  } as unknown as Settings;
  return { settings, workingDirectoryName: null, lastLibrarySearchScope: null, librarySearchSort: { key: "fileName", dir: "asc" } };
}

function memoryStorage(): Storage {
  const items = new Map<string, string>();
  return {
    getItem: (key: string) => items.get(key) ?? null,
    setItem: (key: string, value: string) => void items.set(key, value),
    removeItem: (key: string) => void items.delete(key),
    clear: () => items.clear(),
    key: () => null,
    get length() {
      return items.size;
    },
  } as Storage;
}

function recordingHost(version = 2): SettingsHost & { saved: SettingsPart[] } {
  const saved: SettingsPart[] = [];
  return {
    saved,
    load: async () => ({ text: "{}", version, state: settingsPart() as unknown as Record<string, unknown> }),
    save: async (state) => void saved.push(state),
  };
}

describe("the store's rules", () => {
  it("empties the selected models only when the provider really changes", () => {
    const { settings } = settingsPart();
    expect(mergeSettings(settings, { selectedProvider: "openrouter" }).selectedModels).toEqual(["a"]);
    expect(mergeSettings(settings, { selectedProvider: "google" }).selectedModels).toEqual([]);
    expect(mergeSettings(settings, { selectedProvider: "google", selectedModels: ["b"] }).selectedModels).toEqual(["b"]);
  });

  it.each([
    ["an unknown view", { view: "processing" }, "queue"],
    ["the editor without a batch", { view: "editor" }, "queue"],
    ["the editor with a batch", { view: "editor", currentBatchId: "b1" }, "editor"],
    ["a document without a target", { view: "library-doc" }, "library"],
    ["a group without an id", { view: "library-group" }, "library"],
  ])("a stored place with %s", (_name, stored, view) => {
    expect(normalisePlace(stored).view).toBe(view);
  });

  it("keeps the stored search queries over the empty defaults and never a negative file index", () => {
    const place = normalisePlace({ currentFileIndex: -3, lastSearchQueries: { library: "mill" } });
    expect(place.currentFileIndex).toBe(0);
    expect(place.lastSearchQueries).toEqual({ batch: "", global: "", library: "mill" });
  });
});

describe("API keys", () => {
  it("go to the credential store, never into the saved settings, and a failed write is put back", async () => {
    const calls = { getMany: vi.fn(async () => ({ "apiKey.google": "g-old" })), set: vi.fn(async () => null), remove: vi.fn(async () => null) };
    calls.set.mockRejectedValueOnce(new Error("OperationError: credential store unavailable: no bus"));
    const warn = vi.fn();
    const keys = new ApiKeyCache(calls, warn, 0);
    await keys.load(["apiKey.google", "apiKey.openai"]);
    const host = recordingHost();
    const loaded = await loadState(host, keys, memoryStorage());
    expect(loaded.part.settings.providers.google.apiKey).toBe("g-old");

    const store = createAppStore(loaded.part, loaded.place);
    new Persistence(store, host, keys, memoryStorage()).start();
    store.getState().updateProviderConfig("openai", { apiKey: "sk-1" });
    store.getState().updateProviderConfig("google", { apiKey: "" });
    await Promise.resolve();
    await new Promise((resolve) => setTimeout(resolve, 0));

    expect(calls.set).toHaveBeenCalledWith("apiKey.openai", "sk-1");
    expect(calls.remove).toHaveBeenCalledWith("apiKey.google");
    expect(warn).toHaveBeenCalledWith("[Quillmark] saving an API key failed:", expect.any(Error));
    expect(JSON.stringify(host.saved)).not.toContain("sk-1");
    expect(JSON.stringify(host.saved)).not.toContain("g-old");
    // The failed key is not in the cache any more: a later store with the same key writes again.
    expect(keys.fill(store.getState().settings).providers.openai.apiKey).toBe("");
  });

  it("tell the screen which key the store refused, and clear it once a later write of that key lands", async () => {
    const calls = { getMany: vi.fn(async () => ({})), set: vi.fn(async () => null), remove: vi.fn(async () => null) };
    const refused = new Error("credential store unavailable: no bus. Install gnome-keyring");
    calls.set.mockRejectedValueOnce(refused);
    calls.remove.mockRejectedValueOnce(refused);
    const keys = new ApiKeyCache(calls, () => {}, 0);
    const outcomes: string[] = [];
    keys.reportTo((account, failure) => outcomes.push(`${account} ${failure ? (failure.removing ? "not removed" : "not saved") : "stored"}`));
    const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
    const base = (await loadState(recordingHost(), keys, memoryStorage())).part.settings;
    const keyed = (apiKey: string) => ({ ...base, providers: { ...base.providers, openai: { ...base.providers.openai, apiKey } } });
    keys.persist(keyed("sk-1"));
    await settle();
    keys.persist(keyed("sk-1"));
    await settle();
    keys.persist(keyed(""));
    await settle();
    expect(outcomes).toEqual(["apiKey.openai not saved", "apiKey.openai stored", "apiKey.openai not removed"]);
  });
});

describe("API keys typed a letter at a time", () => {
  it("reach the credential store once typing pauses, and at once when flushed", async () => {
    vi.useFakeTimers();
    try {
      const calls = { getMany: vi.fn(async () => ({})), set: vi.fn(async () => null), remove: vi.fn(async () => null) };
      const keys = new ApiKeyCache(calls, () => {}, 700);
      const base = (await loadState(recordingHost(), keys, memoryStorage())).part.settings;
      const keyed = (apiKey: string) => ({ ...base, providers: { ...base.providers, openai: { ...base.providers.openai, apiKey } } });
      for (const typed of ["s", "sk", "sk-", "sk-1"]) {
        keys.persist(keyed(typed));
        await vi.advanceTimersByTimeAsync(300);
      }
      expect(calls.set).not.toHaveBeenCalled();
      await vi.advanceTimersByTimeAsync(700);
      expect(calls.set.mock.calls).toEqual([["apiKey.openai", "sk-1"]]);

      // Typed away and back to the stored key: nothing to send.
      keys.persist(keyed("sk-12"));
      keys.persist(keyed("sk-1"));
      await vi.advanceTimersByTimeAsync(700);
      expect(calls.set).toHaveBeenCalledTimes(1);

      keys.persist(keyed(""));
      keys.flush();
      await vi.advanceTimersByTimeAsync(0);
      expect(calls.remove.mock.calls).toEqual([["apiKey.openai"]]);
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("persistence", () => {
  it("writes the settings only when they change, the place every time, and never echoes another window", async () => {
    const host = recordingHost();
    const session = memoryStorage();
    const keys = new ApiKeyCache({ getMany: async () => ({}), set: async () => null, remove: async () => null });
    const loaded = await loadState(host, keys, session);
    const store = createAppStore(loaded.part, loaded.place);
    const persistence = new Persistence(store, host, keys, session);
    persistence.start();

    store.getState().setView("library");
    expect(host.saved).toHaveLength(0);
    expect(JSON.parse(session.getItem(STORAGE_KEY)!)).toMatchObject({ state: { view: "library" }, version: 2 });

    store.getState().setTheme("dark");
    expect(host.saved).toHaveLength(1);
    await new Promise((resolve) => setTimeout(resolve, 0));

    const fromOther = settingsPart();
    fromOther.settings.threadCount = 4;
    persistence.applyFromOtherWindow(fromOther as unknown as Record<string, unknown>);
    expect(store.getState().settings.threadCount).toBe(4);
    expect(store.getState().view).toBe("library");
    expect(host.saved).toHaveLength(1);
  });

  it("sends settings and keys one write at a time, so a later change is never overtaken by an earlier one", async () => {
    const pending: (() => void)[] = [];
    const held = () => new Promise<null>((resolve) => pending.push(() => resolve(null)));
    const saved: SettingsPart[] = [];
    const host: SettingsHost = { load: recordingHost().load, save: (part) => (saved.push(part), held()) };
    const keySets: string[] = [];
    const keys = new ApiKeyCache({ getMany: async () => ({}), set: (_account, key) => (keySets.push(key), held()), remove: async () => null }, () => {}, 0);
    const loaded = await loadState(recordingHost(), keys, memoryStorage());
    const store = createAppStore(loaded.part, loaded.place);
    new Persistence(store, host, keys, memoryStorage()).start();
    const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

    store.getState().updateProviderConfig("openai", { apiKey: "s" });
    await settle();
    for (const key of ["sk", "sk-1"]) store.getState().updateProviderConfig("openai", { apiKey: key });
    await settle();
    store.getState().updateSettings({ threadCount: 3 });
    store.getState().updateSettings({ threadCount: 4 });
    expect(keySets).toEqual(["s"]);
    expect(saved).toHaveLength(1);
    while (pending.length > 0) {
      pending.shift()!();
      await settle();
    }
    expect(keySets).toEqual(["s", "sk-1"]);
    // Keys alone change nothing in the stored text, so only the thread counts are saved.
    expect(saved.map((part) => part.settings.threadCount)).toEqual([3, 4]);
  });

  it("sends with each save the part it sent before, so the host writes only this window's changes", async () => {
    const pending: (() => void)[] = [];
    const sent: { state: SettingsPart; base: SettingsPart }[] = [];
    const host: SettingsHost = {
      load: recordingHost().load,
      save: (state, base) => (sent.push({ state, base }), new Promise<null>((resolve) => pending.push(() => resolve(null)))),
    };
    const keys = new ApiKeyCache({ getMany: async () => ({}), set: async () => null, remove: async () => null });
    const loaded = await loadState(host, keys, memoryStorage());
    const store = createAppStore(loaded.part, loaded.place);
    new Persistence(store, host, keys, memoryStorage()).start();

    store.getState().setTheme("dark");
    store.getState().updateSettings({ threadCount: 3 }); // waits, then is replaced by the next change
    store.getState().updateSettings({ threadCount: 4 });
    while (pending.length > 0) {
      pending.shift()!();
      await new Promise((resolve) => setTimeout(resolve, 0));
    }
    expect(sent).toHaveLength(2);
    expect(sent[0].base.settings.theme).toBe(loaded.part.settings.theme);
    expect(sent[1].base).toEqual(sent[0].state);
    expect(sent[1].state.settings.threadCount).toBe(4);
  });

  it("takes what another process stored, but never over a change of this window still on its way", async () => {
    // The app database as the core keeps it: a save writes only the fields this window changed.
    let stored = settingsPart();
    const releases: (() => void)[] = [];
    let holdSaves = false;
    const loads = vi.fn(async () => ({ text: "{}", version: 2, state: structuredClone(stored) as unknown as Record<string, unknown> }));
    const host: SettingsHost = {
      load: loads,
      save: async (state, base) => {
        if (holdSaves) await new Promise<void>((resolve) => releases.push(resolve));
        const settings = { ...stored.settings } as Record<string, unknown>;
        for (const [field, value] of Object.entries(state.settings)) {
          if (JSON.stringify(value) !== JSON.stringify((base.settings as unknown as Record<string, unknown>)[field])) settings[field] = value;
        }
        stored = { ...stored, settings: settings as unknown as Settings };
        return { state: structuredClone(stored) as unknown as Record<string, unknown> };
      },
    };
    const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
    const keys = new ApiKeyCache({ getMany: async () => ({}), set: async () => null, remove: async () => null });
    const loaded = await loadState(host, keys, memoryStorage());
    const store = createAppStore(loaded.part, loaded.place);
    const persistence = new Persistence(store, host, keys, memoryStorage());
    persistence.start();
    const elsewhere = (change: Partial<Settings>) => (stored = { ...stored, settings: { ...stored.settings, ...change } });

    elsewhere({ threadCount: 5 });
    await persistence.refresh();
    expect(store.getState().settings.threadCount).toBe(5);

    // A save answers with the stored part, so a change made elsewhere arrives with it.
    elsewhere({ linePositions: true });
    store.getState().setTheme("dark");
    await settle();
    expect(store.getState().settings).toMatchObject({ theme: "dark", linePositions: true });

    // While a save is out, neither a read nor another window's part undoes this window's change.
    holdSaves = true;
    store.getState().setTheme("light");
    elsewhere({ threadCount: 1 });
    await persistence.refresh();
    persistence.applyFromOtherWindow({ ...settingsPart(), settings: { ...stored.settings } } as unknown as Record<string, unknown>);
    expect(store.getState().settings).toMatchObject({ theme: "light", threadCount: 5 });
    elsewhere({ threadCount: 2 });
    releases.shift()!();
    await settle();
    await settle();
    expect(store.getState().settings).toMatchObject({ theme: "light", threadCount: 2 });
    expect(stored.settings.theme).toBe("light");
  });

  it("drops a place stored by an older version", async () => {
    const session = memoryStorage();
    session.setItem(STORAGE_KEY, JSON.stringify({ state: { view: "library" }, version: 1 }));
    const keys = new ApiKeyCache({ getMany: async () => ({}), set: async () => null, remove: async () => null });
    const host = { ...recordingHost(), load: async () => ({ text: null, version: 0, state: settingsPart() as never }) };
    expect((await loadState(host, keys, session)).place.view).toBe("queue");
  });
});

describe("extension storage", () => {
  function backend(): StorageBackend & { items: Map<string, string> } {
    const items = new Map<string, string>();
    return {
      items,
      get: async (keys) => Object.fromEntries(keys.filter((k) => items.has(k)).map((k) => [k, items.get(k)!])),
      set: async (entries) => Object.entries(entries).forEach(([k, v]) => items.set(k, v)),
      remove: async (keys) => keys.forEach((k) => items.delete(k)),
      keys: async (prefix) => [...items.keys()].filter((k) => k.startsWith(prefix)),
    };
  }

  it("stores JSON under the prefixed key, tells listeners, and skips values that do not decode", async () => {
    const store = backend();
    const storage = new ExtensionStorage(store);
    const changes: unknown[] = [];
    storage.onChanged.addListener(() => {
      throw new Error("a broken listener");
    });
    storage.onChanged.addListener((change) => changes.push(change));
    await storage.set({ remoteModelsVersion: 7 });
    await storage.set({ remoteModelsVersion: 8 });
    store.items.set("chrome.storage.local.lastModelsFetch", "{broken");
    expect(store.items.get("chrome.storage.local.remoteModelsVersion")).toBe("8");
    expect(changes[1]).toEqual({ remoteModelsVersion: { oldValue: 7, newValue: 8 } });
    expect(await storage.get()).toEqual({ remoteModelsVersion: 8 });
    expect(await storage.get(["lastModelsFetch", "missing"])).toEqual({});
  });

  it("answers a message with the first listener that responds", async () => {
    const storage = new ExtensionStorage(backend());
    storage.onMessage.addListener(() => undefined);
    storage.onMessage.addListener((_message, sender, respond) => {
      setTimeout(() => respond({ from: sender.id }), 0);
      return true;
    });
    storage.onMessage.addListener((_m, _s, respond) => void respond("too late"));
    expect(await storage.sendMessage({ action: "checkRemoteModels" })).toEqual({ from: "win-shell" });
  });
});
