import { describe, expect, it } from "vitest";

import { addParameter, customParameterValue, removeParameter, renameParameter } from "./customParameters";

describe("custom parameter values", () => {
  it.each([
    ["0.5", 0.5],
    ["42", 42],
    ["-1e3", -1000],
    [".5", 0.5],
    [" 7 ", 7],
    ["true", true],
    ["false", false],
    ["True", "True"],
    ["", ""],
    ["  ", "  "],
    ["0.5x", "0.5x"],
    ["json_object", "json_object"],
  ])("%j is stored as %j", (typed, stored) => {
    expect(customParameterValue(typed)).toStrictEqual({ value: stored });
  });

  // A script reads these as numbers; a request body cannot hold them as one, so they stay text
  // and the row says so.
  it.each(["0x1A", "Infinity", "-Infinity", "NaN", "0b101"])("%j stays text with a note", (typed) => {
    const typedValue = customParameterValue(typed);
    expect(typedValue).toMatchObject({ value: typed });
    expect("note" in typedValue && typedValue.note).toContain("stored as text");
  });

  it("refuses a number too large to hold instead of storing something else", () => {
    expect(customParameterValue("1e400")).toEqual({ refused: "1e400 is too large to store as a number." });
  });
});

describe("custom parameter names", () => {
  it("gives a new entry the next free name, never one that is taken", () => {
    let params = addParameter(addParameter({}));
    expect(params).toEqual({ param_1: "", param_2: "" });
    params = addParameter(removeParameter({ ...params, param_2: 7 }, "param_1"));
    expect(params).toEqual({ param_2: 7, param_3: "" });
  });

  it("moves a value to its new name in place, and the same name changes nothing", () => {
    const params = { top_k: 40, seed: 1, stop: "END" };
    const renamed = renameParameter(params, "seed", "random_seed");
    expect("params" in renamed && Object.entries(renamed.params)).toEqual([["top_k", 40], ["random_seed", 1], ["stop", "END"]]);
    expect(renameParameter(params, "seed", "seed")).toEqual({ params });
  });

  it.each([
    ["a taken name", "a", 'There is already a parameter named "a".'],
    ["a blank name", " ", "A parameter needs a name."],
  ])("refuses a rename onto %s and keeps both values", (_case, to, message) => {
    expect(renameParameter({ a: 1, b: 2 }, "b", to)).toEqual({ refused: message });
  });

  it("treats names an object already answers to as plain names", () => {
    const renamed = renameParameter({ a: 1 }, "a", "__proto__");
    expect("params" in renamed && Object.keys(renamed.params)).toEqual(["__proto__"]);
    expect(renameParameter({ a: 1 }, "a", "toString")).toMatchObject({ params: { toString: 1 } });
    expect(Object.keys(addParameter({ ["__proto__"]: 1 } as never))).toHaveLength(2);
  });
});
