// The core's provider table (ids, names, what each provider can do), read once through the
// bridge before the screens load. Screens ask it instead of naming a provider; a provider the
// table does not know is treated as one that needs a key and offers nothing else.

import type { ProviderId } from "./types";

export interface ProviderInfo {
  id: ProviderId;
  /** The provider list's name: "Google Gemini". */
  label: string;
  /** In running text such as the batch tooltip: "Google". */
  shortLabel: string;
  keyNeeded: boolean;
  batchJobs: boolean;
  /** The user sets the server's address (`baseUrl`). */
  serverAddress: boolean;
  /** The maintained model list offers its models. */
  modelCatalogue: boolean;
  recommended: boolean;
}

let table: readonly ProviderInfo[] = [];

export function setProviderTable(rows: readonly ProviderInfo[]): void {
  table = rows;
}

/** Every provider in the provider list's order. */
export function providerTable(): readonly ProviderInfo[] {
  return table;
}

export function providerInfo(id: string): ProviderInfo | undefined {
  return table.find((row) => row.id === id);
}

export function providerLabel(id: string): string {
  return providerInfo(id)?.label ?? id;
}

export function providerShortLabel(id: string): string {
  return providerInfo(id)?.shortLabel ?? id;
}

export function needsApiKey(id: string): boolean {
  return providerInfo(id)?.keyNeeded ?? true;
}

export function hasServerAddress(id: string): boolean {
  return providerInfo(id)?.serverAddress ?? false;
}

export function hasBatchJobs(id: string): boolean {
  return providerInfo(id)?.batchJobs ?? false;
}

export function offersCatalogueModels(id: string): boolean {
  return providerInfo(id)?.modelCatalogue ?? false;
}
