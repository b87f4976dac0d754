// API keys stay out of the stored settings text: each window keeps its own copy of the keys
// (read once at start) and sends changed keys to the credential store through the host. A key
// is typed a letter at a time: it is sent once typing pauses, not once per letter, and neither
// the key nor any part of it is ever written to the console.

import { OrderedWrites } from "./orderedWrites";
import type { ProviderSettings, Settings } from "./types";

export interface CredentialCalls {
  getMany(accounts: string[]): Promise<Record<string, string>>;
  set(account: string, value: string): Promise<unknown>;
  remove(account: string): Promise<unknown>;
}

const ACCOUNT_PREFIX = "apiKey.";

export function apiKeyAccount(provider: string): string {
  return `${ACCOUNT_PREFIX}${provider}`;
}

/** The provider whose key an account holds. */
export function providerOfAccount(account: string): string {
  return account.startsWith(ACCOUNT_PREFIX) ? account.slice(ACCOUNT_PREFIX.length) : account;
}

type Warn = (message: string, error: unknown) => void;
/** How the newest write of an account's key ended: null when it reached the store. */
export type KeyWriteOutcome = (account: string, failure: { error: unknown; removing: boolean } | null) => void;

/** How long a key must stay unchanged before it is sent to the credential store. */
export const KEY_WRITE_PAUSE_MS = 700;

export class ApiKeyCache {
  /** The keys as this window holds them, typed or loaded. */
  private readonly keys = new Map<string, string>();
  /** The keys as the credential store holds them, as far as this window knows. */
  private readonly stored = new Map<string, string>();
  private readonly waiting = new Map<string, ReturnType<typeof setTimeout>>();
  private readonly writes = new OrderedWrites();
  private outcome: KeyWriteOutcome = () => {};

  constructor(
    private readonly calls: CredentialCalls,
    private readonly warn: Warn = (message, error) => console.warn(message, error),
    private readonly pauseMs = KEY_WRITE_PAUSE_MS,
  ) {}

  /** Reads the keys of these accounts; any failure leaves the cache empty. */
  async load(accounts: string[]): Promise<void> {
    try {
      const found = await this.calls.getMany(accounts);
      for (const [account, key] of Object.entries(found ?? {})) {
        if (typeof key !== "string") continue;
        this.keys.set(account, key);
        this.stored.set(account, key);
      }
    } catch {
      this.keys.clear();
      this.stored.clear();
    }
  }

  /** The settings with every provider record's key taken from the cache (or ""). */
  fill(settings: Settings): Settings {
    const providers = { ...settings.providers };
    for (const [id, record] of Object.entries(providers) as [keyof Settings["providers"], ProviderSettings][]) {
      if (record && typeof record === "object") providers[id] = { ...record, apiKey: this.keys.get(apiKeyAccount(id)) ?? "" };
    }
    return { ...settings, providers };
  }

  /** From now on, every key write's outcome goes to `outcome` (the Settings screen shows failures). */
  reportTo(outcome: KeyWriteOutcome): void {
    this.outcome = outcome;
  }

  /** Takes every key that differs from the cache; each is sent once it has not changed for a pause. */
  persist(settings: Settings): void {
    for (const [id, record] of Object.entries(settings.providers ?? {})) {
      if (!record || typeof record !== "object" || !("apiKey" in record)) continue;
      const key = typeof record.apiKey === "string" ? record.apiKey : "";
      const account = apiKeyAccount(id);
      if (key === (this.keys.get(account) ?? "")) continue;
      if (key) this.keys.set(account, key);
      else this.keys.delete(account);
      this.sendAfterPause(account);
    }
  }

  /** Sends every key still waiting for its pause now (the window is closing or leaving Settings). */
  flush(): void {
    for (const [account, timer] of [...this.waiting]) {
      clearTimeout(timer);
      this.waiting.delete(account);
      this.send(account);
    }
  }

  private sendAfterPause(account: string): void {
    clearTimeout(this.waiting.get(account));
    this.waiting.set(
      account,
      setTimeout(() => {
        this.waiting.delete(account);
        this.send(account);
      }, this.pauseMs),
    );
  }

  private send(account: string): void {
    const key = this.keys.get(account) ?? "";
    // A write waiting in the lane is replaced by this one, so the lane always ends at the newest key.
    this.writes.write(
      account,
      async () => {
        if (key !== (this.stored.get(account) ?? "")) {
          await (key ? this.calls.set(account, key) : this.calls.remove(account));
          if (key) this.stored.set(account, key);
          else this.stored.delete(account);
        }
        this.outcome(account, null);
      },
      (error) => {
        // Put the cache back to what the store holds, unless a later change has replaced it.
        if ((this.keys.get(account) ?? "") === key) {
          const stored = this.stored.get(account);
          if (stored === undefined) this.keys.delete(account);
          else this.keys.set(account, stored);
        }
        this.warn("[Quillmark] saving an API key failed:", error);
        this.outcome(account, { error, removing: !key });
      },
    );
  }
}

/** A copy of the settings with every key blanked, for anything that leaves the window. */
export function withoutKeys(settings: Settings): Settings {
  const providers = { ...settings.providers };
  for (const [id, record] of Object.entries(providers) as [keyof Settings["providers"], ProviderSettings][]) {
    if (record && typeof record === "object" && "apiKey" in record) providers[id] = { ...record, apiKey: "" };
  }
  return { ...settings, providers };
}
