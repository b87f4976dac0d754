// Which saved prompt the prompt editor shows as current, and the tooltips of its rows. The text
// in use always lives in the settings; the saved list is a library to pick from.

import type { SavedPrompt } from "../state/types";

/** The record named by the active id when it holds exactly the text in use, else the first that does. */
export function currentPromptId(textInUse: string, activeId: string | null, saved: readonly SavedPrompt[]): string | null {
  const active = saved.find((prompt) => prompt.id === activeId);
  if (active && active.text === textInUse) return active.id;
  return saved.find((prompt) => prompt.text === textInUse)?.id ?? null;
}

export function showsUnsavedRow(currentId: string | null, naming: boolean, textInUse: string): boolean {
  return currentId === null && !naming && textInUse.trim() !== "";
}

export function selectTooltip(name: string, current: boolean, edited: boolean): string {
  if (current && edited) return `Go back to the saved "${name}", discarding your edits`;
  if (current) return `"${name}" is the prompt in use`;
  return `Use "${name}"`;
}

export function newPromptId(): string {
  const crypto = globalThis.crypto as Crypto | undefined;
  if (crypto?.randomUUID) return crypto.randomUUID();
  const hex = () => Math.floor(Math.random() * 0x10000).toString(16).padStart(4, "0");
  return `${hex()}${hex()}-${hex()}-4${hex().slice(1)}-${hex()}-${hex()}${hex()}${hex()}`;
}
