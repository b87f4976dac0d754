// Outside pages the shell links to. They open in the user's browser through the host.

import { providerTable } from "../state/providers";
import type { ProviderId } from "../state/types";

export type { ProviderId };

export interface ProviderLink {
  name: string;
  keyPage: string | null;
}

export const PROVIDER_LINKS: Record<ProviderId, ProviderLink> = {
  openrouter: { name: "OpenRouter", keyPage: "https://openrouter.ai/keys" },
  google: { name: "Google AI Studio", keyPage: "https://aistudio.google.com/app/apikey" },
  openai: { name: "OpenAI", keyPage: "https://platform.openai.com/api-keys" },
  anthropic: { name: "Anthropic", keyPage: "https://console.anthropic.com/" },
  local: { name: "Local Models", keyPage: null },
};

/** The providers the API-key card offers (those that need a key), in the table's order. */
export function keyCardProviders(): ReadonlyArray<{ id: ProviderId; label: string }> {
  return providerTable()
    .filter((row) => row.keyNeeded)
    .map(({ id, label, recommended }) => ({ id, label: recommended ? `${label} (recommended)` : label }));
}

export const PRODUCT_PAGE = "https://quillmark.app/";
export const MAKER_PAGE = "https://quillmark.app/about";
export const OTHER_PRODUCT_PAGE = "https://quillmark.app/tools";
export const MODEL_RANKINGS_PAGE = "https://quillmark.app/model-rankings";
export const PRIVACY_POLICY_PAGE = "https://quillmark.app/privacy";
/** The help's "Report a bug" adds the topic being read as the query key `topic`. */
export const BUG_REPORT_PAGE = "https://quillmark.app/report-bug";
