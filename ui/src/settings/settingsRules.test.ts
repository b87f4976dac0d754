import { describe, expect, it } from "vitest";

import {
  addParameter,
  customParameterValue,
  formatBytes,
  removeParameter,
  renameParameter,
  resetModelSettings,
} from "./settingsRules";
import type { ModelSettings } from "../state/types";

describe("custom parameter values", () => {
  it.each([
    ["0.5", 0.5],
    ["42", 42],
    ["-1e3", -1000],
    ["true", true],
    ["false", false],
    ["True", "True"],
    ["", ""],
    ["  ", "  "],
    ["Infinity", "Infinity"],
    ["0.5x", "0.5x"],
    ["json_object", "json_object"],
  ])("%j is stored as %j", (typed, stored) => {
    expect(customParameterValue(typed)).toStrictEqual(stored);
  });
});

describe("custom parameter entries", () => {
  it("names new entries after the count, so one added after a removal replaces its namesake", () => {
    let params = addParameter(addParameter({}));
    expect(params).toEqual({ param_1: "", param_2: "" });
    params = { ...params, param_2: 7 };
    params = addParameter(removeParameter(params, "param_1"));
    expect(params).toEqual({ param_2: "" });
  });

  it("moves a value to its new name in place, and the same name changes nothing", () => {
    const params = { top_k: 40, seed: 1, stop: "END" };
    const renamed = renameParameter(params, "seed", "random_seed");
    expect(Object.entries(renamed)).toEqual([["top_k", 40], ["random_seed", 1], ["stop", "END"]]);
    expect(renameParameter(params, "seed", "seed")).toBe(params);
  });

  it("a rename onto an existing name keeps the renamed value there", () => {
    expect(renameParameter({ a: 1, b: 2 }, "b", "a")).toEqual({ a: 2 });
  });
});

describe("resetting model settings", () => {
  it("writes the defaults over the current settings and keeps fields the defaults lack", () => {
    const current = { model: "x", temperature: 0.7, customParameters: { seed: 3 } } as unknown as ModelSettings;
    const defaults = { model: "gpt-6.1-terra", temperature: 0.1 } as ModelSettings;
    expect(resetModelSettings(current, defaults)).toEqual({ model: "gpt-6.1-terra", temperature: 0.1, customParameters: { seed: 3 } });
  });
});

describe("sizes", () => {
  it.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1 KB"],
    [1536, "1.5 KB"],
    [2097152, "2 MB"],
    [1073741824, "1 GB"],
    [5 * 1024 ** 4, "5120 GB"],
  ])("%d bytes show as %s", (bytes, text) => {
    expect(formatBytes(bytes)).toBe(text);
  });
});
