import { describe, expect, it } from "vitest";

import { type KeyLike, shortcutFor } from "./keyboard";
import { outsideLinkFor } from "./outsideLinks";

function key(partial: Partial<KeyLike> & { key: string }): KeyLike {
  return { ctrlKey: true, altKey: false, metaKey: false, shiftKey: false, keyCode: 0, ...partial } as KeyLike;
}

describe("shortcutFor", () => {
  it.each([
    ["Ctrl+N", key({ key: "n", keyCode: 78 }), "new-window"],
    ["Ctrl+N with caps lock", key({ key: "N", keyCode: 78 }), "new-window"],
    ["Ctrl+W on another layout", key({ key: "z", keyCode: 87 }), "close-window"],
    ["Ctrl+0", key({ key: "0", keyCode: 48 }), "zoom-reset"],
    ["Ctrl+=", key({ key: "=", keyCode: 187 }), "zoom-in"],
    ["Ctrl+Shift+= gives +", key({ key: "+", keyCode: 187, shiftKey: true }), "zoom-in"],
    ["Ctrl+-", key({ key: "-", keyCode: 189 }), "zoom-out"],
    ["Ctrl+Shift+N does nothing", key({ key: "N", keyCode: 78, shiftKey: true }), null],
    ["Ctrl+Alt+0 does nothing", key({ key: "0", keyCode: 48, altKey: true }), null],
    ["Ctrl+Meta+N does nothing", key({ key: "n", keyCode: 78, metaKey: true }), null],
    ["N without Ctrl", key({ key: "n", keyCode: 78, ctrlKey: false }), null],
    ["Ctrl+S is not a shortcut", key({ key: "s", keyCode: 83 }), null],
  ])("%s", (_name, event, expected) => {
    expect(shortcutFor(event)).toBe(expected);
  });
});

describe("outsideLinkFor", () => {
  const click = { button: 0, altKey: false, metaKey: false, ctrlKey: false, shiftKey: false, defaultPrevented: false };
  it.each([
    ["a _blank link to a web page", click, { href: "https://openrouter.ai/keys", target: "_blank" }, "https://openrouter.ai/keys"],
    ["a mail link with Ctrl", { ...click, ctrlKey: true }, { href: "mailto:a@b.org", target: "" }, "mailto:a@b.org"],
    ["a plain click on an in-page link", click, { href: "https://example.org/", target: "" }, null],
    ["a _blank link the page handled itself", { ...click, defaultPrevented: true }, { href: "https://x.org/", target: "_blank" }, null],
    ["the middle button", { ...click, button: 1 }, { href: "https://x.org/", target: "_blank" }, null],
    ["with Alt", { ...click, altKey: true }, { href: "https://x.org/", target: "_blank" }, null],
    ["a file address is never handed out", click, { href: "file:///etc/passwd", target: "_blank" }, null],
    ["a script address is never handed out", click, { href: "javascript:alert(1)", target: "_blank" }, null],
  ])("%s", (_name, event, link, expected) => {
    expect(outsideLinkFor(event, link)).toBe(expected);
  });
});
