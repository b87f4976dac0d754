import { describe, expect, it } from "vitest";

import { resetModelSettings } from "./settingsRules";
import type { ModelSettings } from "../state/types";

describe("resetting model settings", () => {
  it("writes the defaults over the current settings and keeps fields the defaults lack", () => {
    const current = { model: "x", temperature: 0.7, customParameters: { seed: 3 } } as unknown as ModelSettings;
    const defaults = { model: "gpt-6.1-terra", temperature: 0.1 } as ModelSettings;
    expect(resetModelSettings(current, defaults)).toEqual({ model: "gpt-6.1-terra", temperature: 0.1, customParameters: { seed: 3 } });
  });
});
