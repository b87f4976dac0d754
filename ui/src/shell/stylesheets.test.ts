// The app's web view is Chromium 102. A selector or function it does not know drops the whole
// rule without a word, and a colour variable nobody defines makes the property fall back quietly:
// both look fine in a newer browser and wrong in the app, so they are caught here instead.
import { describe, expect, it } from "vitest";

// The glob only names the files: the test runner hands every stylesheet to the page as empty text,
// so they are read from disk. The specifier is built so the type checker, which has no Node types
// here, leaves it alone.
const files = Object.keys(import.meta.glob("../**/*.css"));
const fs = (await import(/* @vite-ignore */ ["node", "fs"].join(":"))) as { readFileSync(path: URL, encoding: "utf8"): string };

function withoutComments(css: string): string {
  return css.replace(/\/\*[\s\S]*?\*\//g, "");
}

const entries = files.map((file) => [file, withoutComments(fs.readFileSync(new URL(file, import.meta.url), "utf8"))] as const);

describe("stylesheets", () => {
  it("reads the app's stylesheets", () => {
    const theme = entries.find(([file]) => file === "./theme.css");
    expect(theme?.[1]).toContain("--accent:");
    expect(entries.map(([file]) => file)).toContain("./controls.css");
  });

  it.each([
    [":has()", /:has\(/],
    ["color-mix()", /color-mix\(/],
    ["nested rules", /&/],
    ["container queries", /@container/],
  ])("use no %s, which the web view does not know", (_name, pattern) => {
    const offenders = entries.filter(([, css]) => pattern.test(css)).map(([file]) => file);
    expect(offenders).toEqual([]);
  });

  it("use only colour and size variables that are defined", () => {
    const defined = new Set(entries.flatMap(([, css]) => [...css.matchAll(/(--[\w-]+)\s*:/g)].map((match) => match[1])));
    const undefinedUses = entries.flatMap(([file, css]) =>
      [...css.matchAll(/var\(\s*(--[\w-]+)/g)].map((match) => match[1]).filter((name) => !defined.has(name)).map((name) => `${file}: ${name}`),
    );
    expect([...new Set(undefinedUses)]).toEqual([]);
  });
});
