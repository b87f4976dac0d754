// The desktop host with its settings: first start, windows, zoom, theme, API keys and the
// single-instance rule, on the real app with its own home and the test keyring.

import assert from "node:assert/strict";
import { execFile, spawn } from "node:child_process";
import { readdir, readFile, stat } from "node:fs/promises";
import path from "node:path";
import { after, before, test } from "node:test";
import { promisify } from "node:util";

import { appBinary, hostCommand, makeHome, sleep, startApp, until } from "./harness.mjs";

const run = promisify(execFile);
const HOOKS = { QUILLMARK_TEST_HOOKS: "1" };

let home;
let app;
before(async () => {
  home = await makeHome();
  app = await startApp({ home, env: HOOKS });
});
after(async () => {
  await app?.close();
});

async function windows(page) {
  return hostCommand(page, "test_describe_windows");
}

/** The page of the window with this label, once its store is loaded. */
async function pageOf(target, label) {
  const deadline = Date.now() + 60_000;
  while (Date.now() < deadline) {
    for (const page of await target.browser.pages()) {
      if (!page.url().startsWith("quillmark://")) continue;
      const ready = await page.evaluate(() => Boolean(window.__qmStore)).catch(() => false);
      if (!ready) continue;
      const info = await hostCommand(page, "app_info").catch(() => null);
      if (info?.window === label) return page;
    }
    await sleep(200);
  }
  throw new Error(`no loaded page for ${label}\n${target.output()}`);
}

function menuItem(window, id) {
  for (const menu of window.menu) {
    const item = menu.items.find((entry) => entry.id === id);
    if (item) return item;
  }
  return undefined;
}

async function hostSettings() {
  const file = path.join(home.env.XDG_CONFIG_HOME, "app.quillmark.Quillmark", "settings.json");
  return JSON.parse(await readFile(file, "utf8"));
}

test("first start opens win-1 at 1600 × 1000, zoom 1.0, with the menu as specified", async () => {
  const page = await pageOf(app, "win-1");
  const [first] = await windows(page);
  assert.equal(first.label, "win-1");
  assert.deepEqual([first.width, first.height], [1600, 1000]);
  assert.equal(first.zoom, 1);
  assert.deepEqual(
    first.menu.map((menu) => [menu.menu, menu.items.map((item) => item.text ?? "—")]),
    [
      ["File", ["New Window", "Close Window", "—", "Set Save Folder…", "Clear Save Folder", "—", "Exit"]],
      ["Edit", ["Undo", "Redo", "—", "Cut", "Copy", "Paste", "Select All"]],
      ["View", ["Actual Size", "Zoom In", "Zoom Out"]],
    ],
  );
  assert.equal(menuItem(first, "clear-save-folder").enabled, false);
  assert.equal(menuItem(first, "new-window").shortcut, "Ctrl+N");
});

test("Ctrl+N opens win-2, and zoom reaches every window and survives a restart", async () => {
  const page = await pageOf(app, "win-1");
  await page.keyboard.down("Control");
  await page.keyboard.press("KeyN");
  await page.keyboard.up("Control");
  const second = await pageOf(app, "win-2");
  assert.deepEqual((await windows(page)).map((w) => w.label), ["win-1", "win-2"]);

  await second.keyboard.down("Control");
  await second.keyboard.press("Equal");
  await second.keyboard.press("Equal");
  await second.keyboard.up("Control");
  await until(app, async () => (await windows(page)).every((w) => Math.abs(w.zoom - 1.2) < 1e-9), "zoom 1.2 in both windows");
  // Stored as computed, without rounding.
  assert.equal((await hostSettings()).pageZoom, 1 + 0.1 + 0.1);
});

test("a theme change in one window reaches the other at once", async () => {
  const first = await pageOf(app, "win-1");
  const second = await pageOf(app, "win-2");
  await first.evaluate(() => window.__qmStore.getState().setTheme("dark"));
  await second.waitForFunction(() => window.__qmStore.getState().settings.theme === "dark", { timeout: 30_000 });
  await until(app, async () => (await hostSettings()).theme === "dark", "the remembered theme");
});

test("an API key set through the store lands in the credential store and in no file", async () => {
  const key = `sk-e2e-${Date.now()}`;
  const page = await pageOf(app, "win-1");
  await page.evaluate((key) => window.__qmStore.getState().updateProviderConfig("openai", { apiKey: key }), key);
  let found = "";
  await until(app, async () => {
    found = await run("secret-tool", ["lookup", "service", "Quillmark", "account", "apiKey.openai"])
      .then((r) => r.stdout)
      .catch(() => "");
    return found === key;
  }, "the key in the credential store");
  const stored = await hostCommand(page, "settings_load");
  assert.equal(stored.state.settings.providers.openai.apiKey, "");
  // A window opened now reads the key from the credential store at its start.
  await hostCommand(page, "menu_shortcut", { id: "new-window" });
  const third = await pageOf(app, "win-3");
  assert.equal(await third.evaluate(() => window.__qmStore.getState().settings.providers.openai.apiKey), key);
  for (const file of await filesUnder(home.root)) {
    const content = await readFile(file).catch(() => Buffer.alloc(0));
    assert.equal(content.includes(key), false, `${file} holds the key`);
  }
  await page.evaluate(() => window.__qmStore.getState().updateProviderConfig("openai", { apiKey: "" }));
  await until(app, async () => (await run("secret-tool", ["lookup", "service", "Quillmark", "account", "apiKey.openai"]).then(() => false, () => true)), "the key removed");
});

test("a second process focuses the running one and exits 0; a restart keeps zoom and theme", async () => {
  const page = await pageOf(app, "win-1");
  const second = spawn(appBinary(), [], {
    env: { ...process.env, ...home.env, QT_QPA_PLATFORM: "offscreen", QTWEBENGINE_DISABLE_SANDBOX: "1" },
    stdio: "ignore",
  });
  const code = await new Promise((resolve) => second.on("exit", resolve));
  assert.equal(code, 0);
  await sleep(500);
  assert.deepEqual((await windows(page)).map((w) => w.label), ["win-1", "win-2", "win-3"], "no window was opened");

  await app.close();
  app = await startApp({ home, env: HOOKS });
  const restarted = await pageOf(app, "win-1");
  const [window] = await windows(restarted);
  assert.ok(Math.abs(window.zoom - 1.2) < 1e-9, `zoom after restart: ${window.zoom}`);
  assert.equal(await restarted.evaluate(() => window.__qmStore.getState().settings.theme), "dark");
});

async function filesUnder(folder) {
  const files = [];
  for (const entry of await readdir(folder, { withFileTypes: true }).catch(() => [])) {
    const full = path.join(folder, entry.name);
    if (entry.isDirectory()) files.push(...(await filesUnder(full)));
    else if (entry.isFile() && (await stat(full)).size < 64 * 1024 * 1024) files.push(full);
  }
  return files;
}

test("Close Window asks the page first: a held close keeps the window, an unheld one closes it", async () => {
  const first = await pageOf(app, "win-1");
  await hostCommand(first, "menu_shortcut", { id: "new-window" });
  const guarded = await pageOf(app, "win-2");
  // What the run screens do while a transcription is processing.
  await guarded.evaluate(() => window.addEventListener("beforeunload", (event) => event.preventDefault()));
  // A forwarded Ctrl+W closes the window whose page forwarded it.
  await hostCommand(guarded, "menu_shortcut", { id: "close-window" });
  await sleep(1500);
  assert.deepEqual((await windows(first)).map((w) => w.label), ["win-1", "win-2"], "the held window stays open");

  await hostCommand(first, "menu_shortcut", { id: "new-window" });
  const unguarded = await pageOf(app, "win-3");
  // The window may close before its reply arrives.
  await hostCommand(unguarded, "menu_shortcut", { id: "close-window" }).catch(() => {});
  await until(app, async () => !(await windows(first)).some((w) => w.label === "win-3"), "win-3 closed");
});
