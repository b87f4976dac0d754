import { describe, expect, it } from "vitest";

import {
  effectiveTheme,
  highlightedButton,
  libraryCleanupsTooltip,
  remoteBatchesTooltip,
  rootLayout,
  type ViewName,
} from "./views";

describe("rootLayout", () => {
  const base = { starting: false, showSetupWizard: true, hasWorkingFolder: true, view: "queue" as ViewName };
  it.each([
    ["start-up still running wins over everything", { ...base, starting: true, hasWorkingFolder: false }, "waiting"],
    ["no working folder asks for one", { ...base, hasWorkingFolder: false }, "first-run"],
    ["no folder but the wizard switched off", { ...base, hasWorkingFolder: false, showSetupWizard: false }, "standard"],
    ["the image preparation fills the window", { ...base, view: "image-prep" as ViewName }, "full-window"],
    ["the document viewer fills the window", { ...base, view: "library-doc" as ViewName }, "full-window"],
    ["a library browse view keeps the header", { ...base, view: "library-browse" as ViewName }, "standard"],
  ])("%s", (_name, state, expected) => {
    expect(rootLayout(state)).toBe(expected);
  });
});

describe("highlightedButton", () => {
  it.each<[ViewName, string | null]>([
    ["queue", "new"],
    ["batches", "batches"],
    ["library", "library"],
    ["settings", "settings"],
    ["help", "help"],
    ["library-browse", null],
    ["editor", null],
    ["processing", null],
  ])("%s lights %s", (view, button) => {
    expect(highlightedButton(view)).toBe(button);
  });
});

describe("badge tooltips", () => {
  it.each([
    [1, "1 batch job waiting at the provider", "1 library batch cleanup being sent or waiting at the provider"],
    [2, "2 batch jobs waiting at the provider", "2 library batch cleanups being sent or waiting at the provider"],
  ])("%i", (n, remote, cleanups) => {
    expect(remoteBatchesTooltip(n)).toBe(remote);
    expect(libraryCleanupsTooltip(n)).toBe(cleanups);
  });
});

describe("effectiveTheme", () => {
  it.each([
    ["system", true, "dark"],
    ["system", false, "light"],
    ["light", true, "light"],
    ["dark", false, "dark"],
  ] as const)("%s with a dark system %s is %s", (setting, dark, expected) => {
    expect(effectiveTheme(setting, dark)).toBe(expected);
  });
});
