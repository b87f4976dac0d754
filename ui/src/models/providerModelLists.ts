// The pickers' model lists, one per provider, fetched once per window and shared by every
// picker in it. When the maintained list changes ("qm:models") the lists in use are fetched
// again and everything showing them redraws.

import type { PickerModel } from "../bootstrap/commands";
import { offersCatalogueModels } from "../state/providers";
import type { ProviderId } from "../state/types";

export type FetchModels = (provider: ProviderId) => Promise<PickerModel[]>;
export type Listener = () => void;

const NO_MODELS: readonly PickerModel[] = Object.freeze([]);

export class ProviderModelLists {
  private readonly lists = new Map<ProviderId, readonly PickerModel[]>();
  private readonly fetching = new Map<ProviderId, number>();
  private readonly listeners = new Map<ProviderId, Set<Listener>>();
  private generation = 0;

  constructor(private readonly fetchModels: FetchModels) {}

  /** The provider's list as known now; the same array until it changes, empty while loading. */
  get(provider: ProviderId): readonly PickerModel[] {
    return this.lists.get(provider) ?? NO_MODELS;
  }

  /** Keeps `listener` told about the provider's list, loading it when nobody has yet. */
  subscribe(provider: ProviderId, listener: Listener): () => void {
    let set = this.listeners.get(provider);
    if (!set) this.listeners.set(provider, (set = new Set()));
    set.add(listener);
    if (!this.lists.has(provider) && !this.fetching.has(provider)) void this.load(provider);
    return () => set!.delete(listener);
  }

  /** The maintained list changed: fetch again what is in use, forget the rest. */
  refresh(): void {
    this.generation++;
    this.fetching.clear();
    const inUse = [...this.listeners].filter(([, set]) => set.size > 0).map(([provider]) => provider);
    for (const provider of [...this.lists.keys()]) if (!inUse.includes(provider)) this.lists.delete(provider);
    for (const provider of inUse) void this.load(provider);
  }

  private async load(provider: ProviderId): Promise<void> {
    // Typed names only: the local server's models are not in the catalogue.
    if (!offersCatalogueModels(provider)) return this.store(provider, NO_MODELS);
    const generation = this.generation;
    this.fetching.set(provider, generation);
    let models: readonly PickerModel[] | null = null;
    try {
      const reply = await this.fetchModels(provider);
      models = Array.isArray(reply) ? reply : NO_MODELS;
    } catch (error) {
      console.error(`[Quillmark] The ${provider} model list could not be loaded:`, error);
    }
    // A refresh started meanwhile has its own fetch under way; this reply is older than it.
    if (this.fetching.get(provider) !== generation || generation !== this.generation) return;
    this.fetching.delete(provider);
    // A failed fetch is not remembered, so the next picker that opens asks again.
    if (models) this.store(provider, models);
  }

  private store(provider: ProviderId, models: readonly PickerModel[]): void {
    this.lists.set(provider, models);
    for (const listener of [...(this.listeners.get(provider) ?? [])]) listener();
  }
}
