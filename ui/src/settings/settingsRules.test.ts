import { describe, expect, it } from "vitest";

import { formatBytes, resetModelSettings } from "./settingsRules";
import type { ModelSettings } from "../state/types";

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
