import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { screenshot, startApp, textOf } from "./harness.mjs";

let app;
before(async () => {
  app = await startApp();
});
after(async () => {
  await app?.close();
});

test("a window opens and loads the interface through the application's own scheme", async () => {
  const page = await app.page();
  assert.equal(new URL(page.url()).protocol, "quillmark:");
  assert.equal(await textOf(page, ".app-title"), "Quillmark");
  // The version comes back from the host over the bridge, so this proves the bridge works.
  await page.waitForFunction(
    () => /^Version \d{4}\.\d{1,2}\.\d{1,2}$/.test(document.querySelector("[data-testid=version]")?.textContent ?? ""),
    { timeout: 30_000 },
  );
  const fonts = await page.evaluate(async () => {
    await document.fonts.ready;
    return document.fonts.check('14px "Inter"');
  });
  assert.ok(fonts, "the packaged Inter font is loaded");

  await screenshot(page, "smoke");
});

test("a host command failure reaches the page as a named error", async () => {
  const page = await app.page();
  const failure = await page.evaluate(async () => {
    const channel = await window.__qmHostBridge;
    return new Promise((resolve) => {
      channel.replied.connect((id, ok, payload) => {
        if (id === 999_999) resolve({ ok, payload });
      });
      channel.invoke(999_999, "no_such_command", "{}");
    });
  });
  assert.deepEqual(failure, { ok: false, payload: "Unknown command: no_such_command" });
});
