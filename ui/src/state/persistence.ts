// Keeps the store's remembered parts: the settings part goes to the app database through the
// host (keys to the credential store, never into the text), the place part to this window's
// session storage. Settings that another window saved arrive as "qm:settings" and are applied
// here at once; settings another process (quillmark-cli) stored are read again when the window
// is looked at (refresh), and each save answers with what is stored after it.
//
// Nothing stored elsewhere may undo a change of this window that is still on its way: while a
// save is out, what arrives is put off, and the save's own answer (the stored part with this
// window's change merged in) or a fresh read after it is taken instead.

import { type ApiKeyCache, withoutKeys } from "./apiKeys";
import { OrderedWrites } from "./orderedWrites";
import { normalisePlace, PLACE_FIELDS } from "./place";
import type { AppStore, AppStoreState } from "./store";
import type { PlacePart, Settings, SettingsPart } from "./types";

export const STORAGE_KEY = "quillmark-storage";
export const STORAGE_VERSION = 2;

export interface SettingsHost {
  load(): Promise<{ text: string | null; version: number; state: Record<string, unknown> | null }>;
  /**
   * `base` is the part this window last loaded or wrote, so that only its own changes are stored.
   * Answers the stored part after the save (merged over changes made elsewhere), normalised.
   */
  save(state: SettingsPart, base: SettingsPart): Promise<{ state?: Record<string, unknown> } | null | void>;
}

export function settingsPartOf(state: SettingsPart): SettingsPart {
  return {
    settings: state.settings,
    workingDirectoryName: state.workingDirectoryName,
    lastLibrarySearchScope: state.lastLibrarySearchScope,
    librarySearchSort: state.librarySearchSort,
  };
}

export function placePartOf(state: PlacePart): PlacePart {
  const place = {} as Record<string, unknown>;
  for (const field of PLACE_FIELDS) place[field] = state[field];
  return place as unknown as PlacePart;
}

/** The value with the fields of every object in name order. */
function inNameOrder(value: unknown): unknown {
  if (Array.isArray(value)) return value.map(inNameOrder);
  if (!value || typeof value !== "object") return value;
  const entries = Object.entries(value).sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0));
  return Object.fromEntries(entries.map(([name, field]) => [name, inNameOrder(field)]));
}

/**
 * The text that decides whether the settings changed. It holds keys, so it stays in memory. The
 * stored part comes back with its fields in name order, which alone is no change: taking it
 * would move the rows of a map (custom parameters) under the user's hands.
 */
function comparisonText(part: SettingsPart): string {
  return JSON.stringify(inNameOrder({ state: part, version: STORAGE_VERSION }));
}

function sameFields(a: SettingsPart, b: SettingsPart): boolean {
  return JSON.stringify(inNameOrder(a)) === JSON.stringify(inNameOrder(b));
}

function readSession(session: Storage | null): { version: number; state: Record<string, unknown> | null } {
  try {
    const stored = JSON.parse(session?.getItem(STORAGE_KEY) ?? "null");
    if (stored && typeof stored === "object" && !Array.isArray(stored)) {
      return { version: Number(stored.version) || 0, state: stored.state ?? null };
    }
  } catch {
    // unreadable: absent
  }
  return { version: 0, state: null };
}

export interface LoadedState {
  part: SettingsPart;
  place: PlacePart;
}

/** Loads both parts: the settings from the core (merged and normalised there), the place here. */
export async function loadState(host: SettingsHost, keys: ApiKeyCache, session: Storage | null): Promise<LoadedState> {
  const stored = await host.load();
  const sessionPart = readSession(session);
  const version = Math.max(stored.text === null ? 0 : stored.version, sessionPart.version);
  const part = stored.state as unknown as SettingsPart;
  // An old stored place is not restored.
  const place = normalisePlace(version < STORAGE_VERSION ? null : sessionPart.state);
  return { part: { ...part, settings: keys.fill(part.settings) }, place };
}

export class Persistence {
  private lastSettingsText: string;
  /** The part as this window last loaded, sent or received it, keys blanked: the base of its next save. */
  private lastSentPart: SettingsPart;
  private readonly writes = new OrderedWrites();
  /** Counts this window's settings changes: an answer or a read older than the newest is not taken. */
  private changes = 0;
  private savesOut = 0;
  private readAfterSaves = false;

  constructor(
    private readonly store: AppStore,
    private readonly host: SettingsHost,
    private readonly keys: ApiKeyCache,
    private readonly session: Storage | null,
  ) {
    const part = settingsPartOf(store.getState());
    this.lastSettingsText = comparisonText(part);
    this.lastSentPart = { ...part, settings: withoutKeys(part.settings) };
  }

  /** Writes after every change of the store; returns the unsubscribe function. */
  start(): () => void {
    this.writePlace(this.store.getState());
    return this.store.subscribe((state) => this.write(state));
  }

  /** A settings text another window saved, already normalised by the core. */
  applyFromOtherWindow(state: Record<string, unknown>): void {
    if (this.savesOut > 0) {
      this.readAfterSaves = true;
      return;
    }
    this.adoptStored(state);
  }

  /**
   * Reads the stored part again and takes what changed there (another process may have written
   * it). Never fails: a read that fails is logged, and the window keeps what it has.
   */
  async refresh(): Promise<void> {
    if (this.savesOut > 0) {
      this.readAfterSaves = true;
      return;
    }
    const before = this.changes;
    let loaded: Awaited<ReturnType<SettingsHost["load"]>>;
    try {
      loaded = await this.host.load();
    } catch (error) {
      console.error("[Quillmark] the settings could not be read again:", error);
      return;
    }
    // A save sent meanwhile answers with the stored part itself; one still out is waited for.
    if (this.savesOut > 0) this.readAfterSaves = true;
    if (before !== this.changes || this.savesOut > 0 || !loaded.state) return;
    this.adoptStored(loaded.state);
  }

  private adoptStored(state: Record<string, unknown>): void {
    const incoming = state as unknown as SettingsPart;
    const part = { ...settingsPartOf(incoming), settings: this.keys.fill(incoming.settings as Settings) };
    const text = comparisonText(part);
    if (text === this.lastSettingsText) return;
    this.lastSettingsText = text;
    this.lastSentPart = { ...settingsPartOf(incoming), settings: withoutKeys(incoming.settings as Settings) };
    this.store.getState().replaceSettingsPart(part);
  }

  private write(state: AppStoreState): void {
    this.writeSettings(settingsPartOf(state));
    this.writePlace(state);
  }

  private writeSettings(part: SettingsPart): void {
    const text = comparisonText(part);
    if (text === this.lastSettingsText) return;
    this.lastSettingsText = text;
    this.keys.persist(part.settings);
    const stored = { ...part, settings: withoutKeys(part.settings) };
    const change = ++this.changes;
    this.writes.write(
      "settings",
      // The base is taken when the write is sent: a change that waited and was replaced by a
      // newer one was never stored, so its fields must count as changed too.
      async () => {
        const base = this.lastSentPart;
        // Only keys changed (typed into a key field): the stored text would stay as it is.
        if (sameFields(stored, base)) return;
        this.lastSentPart = stored;
        this.savesOut += 1;
        try {
          const answer = await this.host.save(stored, base);
          if (change === this.changes && answer?.state) this.adoptStored(answer.state);
        } finally {
          this.savesOut -= 1;
          this.readPutOff();
        }
      },
      (error) => console.error("Failed to persist settings:", error),
    );
  }

  private readPutOff(): void {
    if (this.savesOut > 0 || !this.readAfterSaves) return;
    this.readAfterSaves = false;
    void this.refresh();
  }

  private writePlace(state: PlacePart): void {
    try {
      this.session?.setItem(STORAGE_KEY, JSON.stringify({ state: placePartOf(state), version: STORAGE_VERSION }));
    } catch (error) {
      console.error("Failed to persist tab position:", error);
    }
  }
}
