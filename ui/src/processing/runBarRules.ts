// The run bar's texts and rules: providers, live or batch mode, the models a run uses, the Start
// button's label, badge and tooltip. Plain functions, no React.

import { hasBatchJobs, providerShortLabel, providerTable } from "../state/providers";
import type { ProviderId, RunMode } from "../state/types";
import { TEST_RUN_PAGES } from "./testRunQueue";

/** The provider list, in the core table's order. */
export function runProviders(): ReadonlyArray<{ id: ProviderId; label: string }> {
  return providerTable().map(({ id, label }) => ({ id, label }));
}

export const PROVIDER_TOOLTIP = "Choose your AI provider - OpenRouter gives access to many models with one key";
export const MODELS_TOOLTIP = "Select AI models for transcription. Select multiple to create versions for comparison.";
export const NOW_TOOLTIP = "Transcribe page by page now and watch the results arrive.";
export const AGENTS_TOOLTIP = "Number of parallel workers - more agents means faster processing but higher API costs";
export const AGENT_CHOICES = [1, 2, 3, 4, 5] as const;
export const NO_MODEL_PLACEHOLDER = "Select model...";
export const TEST_RUN_TOOLTIP = `Transcribe the first ${TEST_RUN_PAGES} pages now to check the output and see the real cost per page before sending the rest.`;

export function isBatchCapable(provider: ProviderId): boolean {
  return hasBatchJobs(provider);
}

export function batchTooltip(provider: ProviderId): string {
  const name = providerShortLabel(provider);
  return (
    `Send every page to ${name} as one batch job at about half the price. ` +
    "Results usually arrive within an hour (24 hours at most) and are saved while Quillmark is open."
  );
}

/** Batch mode holds only for a batch-capable provider; the stored choice outlives a switch to another provider. */
export function batchModeInForce(provider: ProviderId, runMode: RunMode | undefined): boolean {
  return isBatchCapable(provider) && runMode === "batch";
}

/** The models a run uses: the chosen ones, or the provider's configured primary model. */
export function modelsInUse(selected: readonly string[], primaryModel: string): string[] {
  if (selected.length > 0) return [...selected];
  return primaryModel.trim() ? [primaryModel] : [];
}

export function pickerPlaceholder(primaryModel: string): string {
  return primaryModel.trim() || NO_MODEL_PLACEHOLDER;
}

export function startLabel(batchMode: boolean): string {
  return batchMode ? "Send batch" : "Start";
}

export interface BadgeInput {
  pages: number;
  modelCount: number;
  counting: boolean;
  /** The core's badge ("~$1.25", "no price data"); null until it has answered. */
  estimate: string | null;
  locale?: string;
}

export const COUNTING_PAGES = "counting pages…";

/** "{pages} pages × {n} models · {estimate}"; the parts that are not known yet are left out. */
export function startBadge({ pages, modelCount, counting, estimate, locale }: BadgeInput): string {
  const number = new Intl.NumberFormat(locale).format(pages);
  let badge = `${number} page${pages === 1 ? "" : "s"}`;
  if (modelCount > 1) badge += ` × ${modelCount} models`;
  const price = counting ? COUNTING_PAGES : estimate;
  if (price) badge += ` · ${price}`;
  return badge;
}

/** What Start does when clicked, or the first reason it cannot start. */
export function startTooltip(blocker: string | null, batchMode: boolean, explanation: string | null): string {
  if (blocker) return blocker;
  const action = batchMode ? "Send every page as a batch job." : "Start transcribing your documents.";
  return explanation ? `${action} ${explanation}` : action;
}
