import { describe, expect, it } from "vitest";

import { shouldShowApiKeyCard } from "./ApiKeyCard";

describe("shouldShowApiKeyCard", () => {
  it.each([
    ["a cloud provider without a key", "openrouter", "", false, true],
    ["a key of blanks counts as none", "openai", "   ", false, true],
    ["a provider with a key", "openai", "sk-x", false, false],
    ["the local server needs no key", "local", "", false, false],
    ["dismissed in this window", "google", "", true, false],
  ] as const)("%s", (_name, provider, key, dismissed, shown) => {
    expect(shouldShowApiKeyCard(provider, key, dismissed)).toBe(shown);
  });
});
