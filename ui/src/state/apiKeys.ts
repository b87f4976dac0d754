// API keys stay out of the stored settings text: each window keeps its own copy of the keys
// (read once at start) and sends changed keys to the credential store through the host.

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

export class ApiKeyCache {
  private readonly keys = new Map<string, string>();
  private readonly writes = new OrderedWrites();
  private outcome: KeyWriteOutcome = () => {};

  constructor(
    private readonly calls: CredentialCalls,
    private readonly warn: Warn = (message, error) => console.warn(message, error),
  ) {}

  /** Reads the keys of these accounts; any failure leaves the cache empty. */
  async load(accounts: string[]): Promise<void> {
    try {
      const found = await this.calls.getMany(accounts);
      for (const [account, key] of Object.entries(found ?? {})) {
        if (typeof key === "string") this.keys.set(account, key);
      }
    } catch {
      this.keys.clear();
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

  /** Sends every key that differs from the cache to the credential store. */
  persist(settings: Settings): void {
    for (const [id, record] of Object.entries(settings.providers ?? {})) {
      if (!record || typeof record !== "object" || !("apiKey" in record)) continue;
      const key = typeof record.apiKey === "string" ? record.apiKey : "";
      const account = apiKeyAccount(id);
      if (key === (this.keys.get(account) ?? "")) continue;
      this.save(account, key);
    }
  }

  private save(account: string, key: string): void {
    const previous = this.keys.get(account);
    if (key) this.keys.set(account, key);
    else this.keys.delete(account);
    // A key typed a letter at a time must reach the store as its last letter left it.
    this.writes.write(
      account,
      async () => {
        await (key ? this.calls.set(account, key) : this.calls.remove(account));
        this.outcome(account, null);
      },
      (error) => {
        // Put the cache back only when no later change has replaced the value meanwhile.
        if ((this.keys.get(account) ?? "") === key) {
          if (previous === undefined) this.keys.delete(account);
          else this.keys.set(account, previous);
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
