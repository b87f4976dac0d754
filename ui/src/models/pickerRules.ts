// What the model pickers show: filtering, sorting, the number formats and the custom rows.
// Plain functions so the pickers stay thin and every rule is testable without a page.

import type { PickerModel } from "../bootstrap/commands";

export const MAX_PICKED_MODELS = 10;

export type SortColumn = "name" | "value" | "score" | "input" | "output";
export type SortDirection = "asc" | "desc";

export interface SortState {
  column: SortColumn;
  direction: SortDirection;
}

/** The columns of the several-models picker, in the order they are shown. */
export const SORT_COLUMNS: readonly { column: SortColumn; label: string }[] = [
  { column: "name", label: "Model Name" },
  { column: "value", label: "Value" },
  { column: "score", label: "Score" },
  { column: "input", label: "In $/1M" },
  { column: "output", label: "Out $/1M" },
];

/** The single-model picker's headers; it is ordered by value and cannot be re-sorted. */
export const SINGLE_COLUMNS: readonly string[] = ["Model", "Value", "Score", "Input $/1M", "Output $/1M"];

export const INITIAL_SORT: SortState = { column: "value", direction: "desc" };

/** Names read best A to Z and prices cheapest first; quality figures read best first. */
export function firstDirection(column: SortColumn): SortDirection {
  return column === "value" || column === "score" ? "desc" : "asc";
}

/** Clicking the active column's header reverses it; another header starts in its own direction. */
export function nextSort(current: SortState, clicked: SortColumn): SortState {
  if (current.column === clicked) return { column: clicked, direction: current.direction === "asc" ? "desc" : "asc" };
  return { column: clicked, direction: firstDirection(clicked) };
}

function finiteOrNull(value: number | null | undefined): number | null {
  return typeof value === "number" && Number.isFinite(value) ? value : null;
}

function sortNumber(model: PickerModel, column: Exclude<SortColumn, "name">): number | null {
  switch (column) {
    case "value":
      return finiteOrNull(model.value);
    case "score":
      return finiteOrNull(model.score);
    case "input":
      return finiteOrNull(model.input_cost);
    case "output":
      return finiteOrNull(model.output_cost);
  }
}

function compareBy(sort: SortState): (a: PickerModel, b: PickerModel) => number {
  const sign = sort.direction === "asc" ? 1 : -1;
  if (sort.column === "name") {
    return (a, b) => sign * a.name.localeCompare(b.name, "en", { sensitivity: "base", numeric: true });
  }
  const column = sort.column;
  return (a, b) => {
    const x = sortNumber(a, column);
    const y = sortNumber(b, column);
    // Entries without the figure stay at the end whichever way the column runs.
    if (x === null || y === null) return x === null ? (y === null ? 0 : 1) : -1;
    return sign * (x - y);
  };
}

/** Case-insensitive substring of the name; an empty or blank text keeps everything. */
export function filterModels(models: readonly PickerModel[], text: string): PickerModel[] {
  const wanted = text.trim().toLowerCase();
  if (!wanted) return [...models];
  return models.filter((model) => model.name.toLowerCase().includes(wanted));
}

/** Chosen models first, then each group by the sort column; ties keep the list's own order. */
export function sortModels(models: readonly PickerModel[], sort: SortState, chosen: readonly string[] = []): PickerModel[] {
  const picked = new Set(chosen);
  const compare = compareBy(sort);
  return [...models].sort((a, b) => {
    const groupA = picked.has(a.name) ? 0 : 1;
    const groupB = picked.has(b.name) ? 0 : 1;
    return groupA !== groupB ? groupA - groupB : compare(a, b);
  });
}

/** Value and score: two decimals, "-" when the model has none. */
export function formatFigure(value: number | null | undefined): string {
  const figure = finiteOrNull(value);
  return figure === null ? "-" : figure.toFixed(2);
}

/** Dollars per million tokens: "Free" for 0, "-" when unknown, else "$" with two decimals. */
export function formatPrice(value: number | null | undefined): string {
  const price = finiteOrNull(value);
  if (price === null) return "-";
  return price === 0 ? "Free" : `$${price.toFixed(2)}`;
}

/** Chosen names the provider's list does not hold (typed ones, or models gone from the list). */
export function customChoices(chosen: readonly string[], models: readonly PickerModel[]): string[] {
  const listed = new Set(models.map((model) => model.name));
  return chosen.filter((name) => !listed.has(name));
}

export function isListed(text: string, models: readonly PickerModel[]): boolean {
  const wanted = text.trim().toLowerCase();
  return models.some((model) => model.name.toLowerCase() === wanted);
}

/** Whether the typed text may be added as a model of its own. */
export function canAddCustom(
  text: string,
  chosen: readonly string[],
  models: readonly PickerModel[],
  maxModels: number = MAX_PICKED_MODELS,
): boolean {
  const name = text.trim();
  return name !== "" && !chosen.includes(name) && !isListed(name, models) && chosen.length < maxModels;
}

/** Adds or removes one model; adding past the limit changes nothing. */
export function toggleChoice(chosen: readonly string[], name: string, maxModels: number = MAX_PICKED_MODELS): string[] {
  if (chosen.includes(name)) return chosen.filter((other) => other !== name);
  if (chosen.length >= maxModels) return [...chosen];
  return [...chosen, name];
}

export const addCustomLabel = (text: string) => `Add custom: ${text.trim()}`;
export const addLocalLabel = (text: string) => `Add: ${text.trim()}`;
export const useCustomLabel = (text: string) => `Use custom model: ${text.trim()}`;
export const customHint = (text: string) => `Press Enter to use "${text.trim()}" as custom model`;
export const NO_MODELS_TEXT = "No models found";

/** What the single-model picker offers under its rows for the typed text. */
export type SingleExtra =
  | { kind: "use-custom"; text: string; name: string }
  | { kind: "hint"; text: string }
  | { kind: "none-found" }
  | null;

/**
 * `typed` is false until the user changed the text: the list is only filtered after typing,
 * so opening the picker on the current model still shows every model.
 */
export function singleModelRows(
  models: readonly PickerModel[],
  text: string,
  typed: boolean,
): { rows: PickerModel[]; extra: SingleExtra } {
  const ordered = sortModels(models, INITIAL_SORT);
  const query = typed ? text.trim() : "";
  const rows = query ? filterModels(ordered, query) : ordered;
  if (query && rows.length === 0) return { rows, extra: { kind: "use-custom", text: useCustomLabel(query), name: query } };
  if (query && !isListed(query, rows)) return { rows, extra: { kind: "hint", text: customHint(query) } };
  if (rows.length === 0) return { rows, extra: { kind: "none-found" } };
  return { rows, extra: null };
}

/** Where the highlight goes on Up/Down: from nothing, Down takes the first row and Up the last. */
export function moveHighlight(current: number, step: 1 | -1, count: number): number {
  if (count === 0) return -1;
  if (current < 0) return step === 1 ? 0 : count - 1;
  return Math.min(count - 1, Math.max(0, current + step));
}

/** One row of the several-models picker; `model` is null for a chosen name the list lacks. */
export interface PickerRow {
  name: string;
  model: PickerModel | null;
}

/** Chosen names missing from the list first (tagged "custom"), then the listed models in order. */
export function severalModelRows(
  models: readonly PickerModel[],
  chosen: readonly string[],
  text: string,
  sort: SortState,
): PickerRow[] {
  const wanted = text.trim().toLowerCase();
  const custom = customChoices(chosen, models).filter((name) => name.toLowerCase().includes(wanted));
  const listed = sortModels(filterModels(models, text), sort, chosen);
  return [...custom.map((name) => ({ name, model: null })), ...listed.map((model) => ({ name: model.name, model }))];
}

/**
 * The field's placeholder: while open, what to type; while closed, the given placeholder with
 * nothing chosen, the one model's name, or the open-state text beside the count badge.
 */
export function fieldPlaceholder(open: boolean, local: boolean, chosen: readonly string[], placeholder: string): string {
  const typing = local ? "Enter model name..." : "Search models...";
  if (open) return typing;
  if (chosen.length === 0) return placeholder;
  return chosen.length === 1 ? chosen[0] : typing;
}
