// Key-value storage with change notifications in the shape the model list expects
// (chrome.storage.local and chrome.runtime), kept in the shared local storage: in the host the
// app database, outside it the page's own localStorage. Each key is stored under
// "chrome.storage.local.{key}" as JSON text.

const PREFIX = "chrome.storage.local.";

export interface StorageBackend {
  get(keys: string[]): Promise<Record<string, string>>;
  set(items: Record<string, string>): Promise<unknown>;
  remove(keys: string[]): Promise<unknown>;
  keys(prefix: string): Promise<string[]>;
}

type Changes = Record<string, { oldValue?: unknown; newValue?: unknown }>;
type ChangeListener = (changes: Changes, area: "local") => void;
type Respond = (response: unknown) => void;
type MessageListener = (message: unknown, sender: { id: string }, respond: Respond) => unknown;
type Callback<T> = ((value: T) => void) | undefined;

function decode(text: string | undefined): { ok: boolean; value?: unknown } {
  if (text === undefined) return { ok: false };
  try {
    return { ok: true, value: JSON.parse(text) };
  } catch {
    return { ok: false };
  }
}

function settle<T>(promise: Promise<T>, callback: Callback<T>): Promise<T> | undefined {
  if (!callback) return promise;
  void promise.then(callback, () => callback(undefined as T));
  return undefined;
}

export class ExtensionStorage {
  private readonly changeListeners = new Set<ChangeListener>();
  private readonly messageListeners = new Set<MessageListener>();

  constructor(private readonly backend: StorageBackend) {}

  get(keys?: string | string[] | null, callback?: Callback<Record<string, unknown>>) {
    return settle(this.read(keys), callback);
  }

  set(items: Record<string, unknown>, callback?: Callback<void>) {
    return settle(this.write(items), callback);
  }

  remove(keys: string | string[], callback?: Callback<void>) {
    const list = Array.isArray(keys) ? keys : [keys];
    return settle(this.backend.remove(list.map((key) => PREFIX + key)).then(() => undefined), callback);
  }

  onChanged = {
    addListener: (listener: ChangeListener) => void this.changeListeners.add(listener),
    removeListener: (listener: ChangeListener) => void this.changeListeners.delete(listener),
  };

  onMessage = {
    addListener: (listener: MessageListener) => void this.messageListeners.add(listener),
    removeListener: (listener: MessageListener) => void this.messageListeners.delete(listener),
  };

  /** Calls the message listeners in turn; the first that answers (or returns true) ends it. */
  async sendMessage(message: unknown): Promise<unknown> {
    for (const listener of [...this.messageListeners]) {
      let responded = false;
      let response: unknown;
      const answer = new Promise<void>((resolve) => {
        const result = listener(message, { id: "win-shell" }, (value) => {
          responded = true;
          response = value;
          resolve();
        });
        if (result !== true && !responded) resolve();
      });
      await answer;
      if (responded) return response;
    }
    return undefined;
  }

  /** Another window changed keys of the shared storage (stored names, values as text). */
  notifyStoredChanges(changes: Record<string, { oldValue: string | null; newValue: string | null }>): void {
    const decoded: Changes = {};
    for (const [name, change] of Object.entries(changes)) {
      if (!name.startsWith(PREFIX)) continue;
      decoded[name.slice(PREFIX.length)] = {
        oldValue: decode(change.oldValue ?? undefined).value,
        newValue: decode(change.newValue ?? undefined).value,
      };
    }
    if (Object.keys(decoded).length > 0) this.notify(decoded);
  }

  private async read(keys?: string | string[] | null): Promise<Record<string, unknown>> {
    const wanted =
      keys === undefined || keys === null
        ? (await this.backend.keys(PREFIX)).map((name) => name.slice(PREFIX.length))
        : Array.isArray(keys) ? keys : [keys];
    const stored = await this.backend.get(wanted.map((key) => PREFIX + key));
    const result: Record<string, unknown> = {};
    for (const key of wanted) {
      const value = decode(stored[PREFIX + key]);
      if (value.ok) result[key] = value.value;
    }
    return result;
  }

  private async write(items: Record<string, unknown>): Promise<void> {
    const names = Object.keys(items);
    const before = await this.read(names);
    const encoded: Record<string, string> = {};
    for (const key of names) encoded[PREFIX + key] = JSON.stringify(items[key]);
    await this.backend.set(encoded);
    const changes: Changes = {};
    for (const key of names) changes[key] = { oldValue: before[key], newValue: items[key] };
    this.notify(changes);
  }

  private notify(changes: Changes): void {
    for (const listener of [...this.changeListeners]) {
      try {
        listener(changes, "local");
      } catch {
        // a throwing listener is skipped
      }
    }
  }
}

/** The page's own localStorage, for a plain browser. */
export function browserStorageBackend(storage: Storage): StorageBackend {
  return {
    get: async (keys) => {
      const found: Record<string, string> = {};
      for (const key of keys) {
        const value = storage.getItem(key);
        if (value !== null) found[key] = value;
      }
      return found;
    },
    set: async (items) => {
      for (const [key, value] of Object.entries(items)) storage.setItem(key, value);
    },
    remove: async (keys) => {
      for (const key of keys) storage.removeItem(key);
    },
    keys: async (prefix) => Object.keys(storage).filter((key) => key.startsWith(prefix)),
  };
}

declare global {
  interface Window {
    chrome?: {
      storage?: { local: ExtensionStorage; onChanged: ExtensionStorage["onChanged"] };
      runtime?: {
        id: string;
        getURL(path: string): string;
        sendMessage(message: unknown): Promise<unknown>;
        onMessage: ExtensionStorage["onMessage"];
      };
    };
  }
}

/** Puts the emulation on window.chrome. */
export function installExtensionStorage(backend: StorageBackend): ExtensionStorage {
  const storage = new ExtensionStorage(backend);
  window.chrome = {
    ...(window.chrome ?? {}),
    storage: { local: storage, onChanged: storage.onChanged },
    runtime: {
      id: "quillmark-win",
      getURL: (path: string) => new URL(path.replace(/^\/+/, ""), `${window.location.origin}/`).href,
      sendMessage: (message: unknown) => storage.sendMessage(message),
      onMessage: storage.onMessage,
    },
  };
  return storage;
}
