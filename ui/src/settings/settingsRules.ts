// The settings screen's rules as plain functions: tabs, provider labels and model-settings
// resets. No React here, so each rule is tested alone.

import { providerShortLabel, providerTable } from "../state/providers";
import type { ModelSettings, ProviderId } from "../state/types";

export type SettingsTab = "models" | "library" | "storage" | "exports" | "system";

export const SETTINGS_TABS: ReadonlyArray<{ id: SettingsTab; label: string }> = [
  { id: "models", label: "Models" },
  { id: "library", label: "Library" },
  { id: "storage", label: "Storage" },
  { id: "exports", label: "Exports" },
  { id: "system", label: "System" },
];

/** The settings' provider buttons: every provider by its short name, in the table's order. */
export function providerRow(): ReadonlyArray<{ id: ProviderId; label: string }> {
  return providerTable().map(({ id, shortLabel }) => ({ id, label: shortLabel }));
}

export function providerLabel(provider: ProviderId): string {
  return providerShortLabel(provider);
}

export function providerButtonTooltip(label: string, usedForTranscription: boolean): string {
  return usedForTranscription ? `${label} — currently used for transcription` : `Edit ${label} settings`;
}

export const LOCAL_SERVER_PRESETS: ReadonlyArray<{ label: string; baseUrl: string }> = [
  { label: "Ollama", baseUrl: "http://localhost:11434/v1" },
  { label: "LM Studio", baseUrl: "http://localhost:1234/v1" },
  { label: "llama.cpp", baseUrl: "http://localhost:8080/v1" },
  { label: "vLLM", baseUrl: "http://localhost:8000/v1" },
];

/** The provider's default model settings over the current ones; fields the default lacks stay. */
export function resetModelSettings(current: ModelSettings, defaults: ModelSettings): ModelSettings {
  return { ...current, ...defaults };
}
