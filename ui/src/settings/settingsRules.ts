// The settings screen's rules as plain functions: tabs, provider labels, custom parameters,
// model-settings resets and the size format. No React here, so each rule is tested alone.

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

export type ParameterValue = string | number | boolean;
export type CustomParameters = Record<string, ParameterValue>;

/** A typed value as stored: "true"/"false" as booleans, a finite number as a number, else text. */
export function customParameterValue(text: string): ParameterValue {
  if (text === "true") return true;
  if (text === "false") return false;
  // Blank text would read as 0, and "Infinity" cannot travel in JSON: both stay text.
  if (text.trim() !== "") {
    const number = Number(text);
    if (Number.isFinite(number)) return number;
  }
  return text;
}

/** Moves the value to the new name, keeping the entry's place; the same name changes nothing. */
export function renameParameter(params: CustomParameters, from: string, to: string): CustomParameters {
  if (from === to || !(from in params)) return params;
  const renamed: CustomParameters = {};
  for (const [name, value] of Object.entries(params)) {
    if (name === to) continue;
    renamed[name === from ? to : name] = value;
  }
  return renamed;
}

export function setParameterValue(params: CustomParameters, name: string, text: string): CustomParameters {
  return { ...params, [name]: customParameterValue(text) };
}

/** Adds "param_{count + 1}" with an empty value (which replaces an entry of that name). */
export function addParameter(params: CustomParameters): CustomParameters {
  return { ...params, [`param_${Object.keys(params).length + 1}`]: "" };
}

export function removeParameter(params: CustomParameters, name: string): CustomParameters {
  const rest = { ...params };
  delete rest[name];
  return rest;
}

/** The provider's default model settings over the current ones; fields the default lacks stay. */
export function resetModelSettings(current: ModelSettings, defaults: ModelSettings): ModelSettings {
  return { ...current, ...defaults };
}

const SIZE_UNITS = ["B", "KB", "MB", "GB"];

/** 0 B, 1023 B, 1.5 KB, 2 MB, 1 GB: one decimal at most, a trailing ".0" dropped. */
export function formatBytes(bytes: number): string {
  if (!Number.isFinite(bytes) || bytes <= 0) return "0 B";
  // Counted, not taken from a logarithm, so exact powers of 1024 never land one unit low.
  let unit = 0;
  while (unit < SIZE_UNITS.length - 1 && bytes >= 1024 ** (unit + 1)) unit += 1;
  const value = Math.round((bytes / 1024 ** unit) * 10) / 10;
  return `${value} ${SIZE_UNITS[unit]}`;
}
