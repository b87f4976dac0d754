import { describe, expect, it } from "vitest";

import type { PickerModel } from "../bootstrap/commands";
import {
  canAddCustom,
  fieldPlaceholder,
  filterModels,
  formatFigure,
  formatPrice,
  INITIAL_SORT,
  moveHighlight,
  nextSort,
  severalModelRows,
  singleModelRows,
  type SortColumn,
  type SortState,
  sortModels,
  toggleChoice,
} from "./pickerRules";

function model(name: string, figures: Partial<PickerModel> = {}): PickerModel {
  return { name, provider: "openrouter", status: "success", input_cost: 1, output_cost: 2, value: null, ...figures };
}

// Every column has an entry without its figure (or a tie) so "absent last" and direction both show.
const catalogue: PickerModel[] = [
  model("qwen/qwen3-vl-8b", { value: 7.1, score: 90, input_cost: 0.2, output_cost: 0.8 }),
  model("Anthropic/claude-haiku", { value: 8.4, score: 93, input_cost: 1, output_cost: 5 }),
  model("openai/gpt-4o", { value: null, score: undefined, input_cost: 2.5, output_cost: 10 }),
  model("google/gemini-flash", { value: 9.1, score: 96, input_cost: 0, output_cost: 0 }),
  model("openai/gpt-5.4-nano", { value: 2.2, score: 29.87, input_cost: NaN, output_cost: 1.25 }),
];
const names = (models: readonly { name: string }[]) => models.map((m) => m.name);

describe("sorting", () => {
  it.each<[SortColumn, "asc" | "desc", string[]]>([
    ["value", "desc", ["google/gemini-flash", "Anthropic/claude-haiku", "qwen/qwen3-vl-8b", "openai/gpt-5.4-nano", "openai/gpt-4o"]],
    ["value", "asc", ["openai/gpt-5.4-nano", "qwen/qwen3-vl-8b", "Anthropic/claude-haiku", "google/gemini-flash", "openai/gpt-4o"]],
    ["score", "desc", ["google/gemini-flash", "Anthropic/claude-haiku", "qwen/qwen3-vl-8b", "openai/gpt-5.4-nano", "openai/gpt-4o"]],
    ["name", "asc", ["Anthropic/claude-haiku", "google/gemini-flash", "openai/gpt-4o", "openai/gpt-5.4-nano", "qwen/qwen3-vl-8b"]],
    ["name", "desc", ["qwen/qwen3-vl-8b", "openai/gpt-5.4-nano", "openai/gpt-4o", "google/gemini-flash", "Anthropic/claude-haiku"]],
    ["input", "asc", ["google/gemini-flash", "qwen/qwen3-vl-8b", "Anthropic/claude-haiku", "openai/gpt-4o", "openai/gpt-5.4-nano"]],
    ["input", "desc", ["openai/gpt-4o", "Anthropic/claude-haiku", "qwen/qwen3-vl-8b", "google/gemini-flash", "openai/gpt-5.4-nano"]],
    ["output", "asc", ["google/gemini-flash", "qwen/qwen3-vl-8b", "openai/gpt-5.4-nano", "Anthropic/claude-haiku", "openai/gpt-4o"]],
  ])("by %s %s, entries without the figure last", (column, direction, expected) => {
    expect(names(sortModels(catalogue, { column, direction }))).toEqual(expected);
  });

  it("puts chosen models first, each group in the column's order", () => {
    const sorted = sortModels(catalogue, INITIAL_SORT, ["openai/gpt-4o", "qwen/qwen3-vl-8b"]);
    expect(names(sorted).slice(0, 3)).toEqual(["qwen/qwen3-vl-8b", "openai/gpt-4o", "google/gemini-flash"]);
  });

  it.each<[string, SortState, SortColumn, string]>([
    ["the initial order is by value, highest first", INITIAL_SORT, "value", "value asc"],
    ["names start A to Z", INITIAL_SORT, "name", "name asc"],
    ["a name column clicked again reverses", { column: "name", direction: "asc" }, "name", "name desc"],
    ["scores start highest first", { column: "name", direction: "desc" }, "score", "score desc"],
    ["prices start cheapest first", { column: "score", direction: "asc" }, "output", "output asc"],
  ])("%s", (_case, current, clicked, expected) => {
    const next = nextSort(current, clicked);
    expect(`${next.column} ${next.direction}`).toBe(expected);
  });
});

describe("formats", () => {
  it.each([
    [9.65, "9.65"],
    [7, "7.00"],
    [29.866, "29.87"],
    [null, "-"],
    [undefined, "-"],
  ])("value or score %s shows %s", (figure, shown) => expect(formatFigure(figure)).toBe(shown));

  it.each([
    [0, "Free"],
    [0.1, "$0.10"],
    [2.5, "$2.50"],
    [15, "$15.00"],
    [undefined, "-"],
    [NaN, "-"],
  ])("price %s shows %s", (price, shown) => expect(formatPrice(price)).toBe(shown));
});

describe("several-models rows", () => {
  it("filters by a case-insensitive part of the name", () => {
    expect(names(filterModels(catalogue, "GPT"))).toEqual(["openai/gpt-4o", "openai/gpt-5.4-nano"]);
    expect(names(filterModels(catalogue, "  "))).toHaveLength(catalogue.length);
  });

  it("shows chosen names the list lacks first, untouched by the column order", () => {
    const rows = severalModelRows(catalogue, ["my-finetune", "google/gemini-flash"], "", INITIAL_SORT);
    expect(rows.slice(0, 2)).toEqual([
      { name: "my-finetune", model: null },
      { name: "google/gemini-flash", model: catalogue[3] },
    ]);
    expect(severalModelRows(catalogue, ["my-finetune"], "gemini", INITIAL_SORT).map((r) => r.name)).toEqual(["google/gemini-flash"]);
  });

  const ten = Array.from({ length: 10 }, (_, i) => `m${i}`);
  it.each<[string, string, string[], boolean]>([
    ["a new name", "my-model", [], true],
    ["blank text", "   ", [], false],
    ["already chosen", "my-model", ["my-model"], false],
    ["a listed name in other case", "OPENAI/GPT-4O", [], false],
    ["a part of a listed name", "gpt-4", [], true],
    ["ten already chosen", "my-model", ten, false],
  ])("custom text: %s", (_case, text, chosen, allowed) => {
    expect(canAddCustom(text, chosen, catalogue)).toBe(allowed);
  });

  it("refuses an eleventh model but still removes one", () => {
    expect(toggleChoice(ten, "m10")).toEqual(ten);
    expect(toggleChoice(ten, "m3")).toHaveLength(9);
    expect(toggleChoice(["a"], "b", 2)).toEqual(["a", "b"]);
  });

  it.each<[boolean, boolean, string[], string]>([
    [false, false, [], "Select model..."],
    [false, false, ["openai/gpt-4o"], "openai/gpt-4o"],
    [false, false, ["a", "b"], "Search models..."],
    [true, false, ["a"], "Search models..."],
    [true, true, [], "Enter model name..."],
    [false, true, ["a", "b"], "Enter model name..."],
  ])("field placeholder open=%s local=%s chosen=%j", (open, local, chosen, shown) => {
    expect(fieldPlaceholder(open, local, chosen, "Select model...")).toBe(shown);
  });
});

describe("single-model rows", () => {
  it("lists every model by value until the user types", () => {
    const { rows, extra } = singleModelRows(catalogue, "openai/gpt-4o", false);
    expect(names(rows)).toEqual(names(sortModels(catalogue, INITIAL_SORT)));
    expect(extra).toBeNull();
  });

  it.each([
    ["gpt", ["openai/gpt-5.4-nano", "openai/gpt-4o"], { kind: "hint", text: 'Press Enter to use "gpt" as custom model' }],
    ["OPENAI/GPT-4O", ["openai/gpt-4o"], null],
    ["llava:7b", [], { kind: "use-custom", text: "Use custom model: llava:7b", name: "llava:7b" }],
  ])("typed %s", (text, expected, extra) => {
    const result = singleModelRows(catalogue, text, true);
    expect(names(result.rows)).toEqual(expected);
    expect(result.extra).toEqual(extra);
  });

  it("says no models found when there is nothing to list", () => {
    expect(singleModelRows([], "", false).extra).toEqual({ kind: "none-found" });
  });
});

describe("highlight", () => {
  it.each([
    [-1, 1, 5, 0],
    [-1, -1, 5, 4],
    [4, 1, 5, 4],
    [0, -1, 5, 0],
    [2, 1, 5, 3],
    [-1, 1, 0, -1],
  ] as const)("from %i by %i over %i rows goes to %i", (from, step, count, to) => {
    expect(moveHighlight(from, step, count)).toBe(to);
  });
});
