// A window's queue outlives the window: closed with documents queued, the next window offers
// them on its restore card and brings them back from their folder; two windows that restore the
// same queue at once never both get it; after the app is killed, the next start offers it at once.

import assert from "node:assert/strict";
import { mkdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { after, before, test } from "node:test";

import { clickButton, hostCommand, inBothThemes, logLines, makeHome, runCli, sleep, startApp, textOf, until } from "./harness.mjs";
import { grayPng } from "./png.mjs";

const HOOKS = { QUILLMARK_TEST_HOOKS: "1" };
// Saves of the queue are sent as the queue changes; this is ample for them to land.
const SAVE_SETTLE_MS = 1500;

let home;
let app;
let folderAnswers;
let scans;

before(async () => {
  home = await makeHome();
  const working = path.join(home.root, "Quillmark");
  scans = path.join(home.root, "Letters");
  for (const folder of [working, scans]) await mkdir(folder, { recursive: true });
  for (const name of ["page1.png", "page2.png", "page3.png"]) {
    await writeFile(path.join(scans, name), grayPng(120, 160, (x, y) => ((x + y) % 40 < 4 ? 80 : 220)));
  }
  await runCli(home, ["folder", "set", working]);
  folderAnswers = path.join(home.root, "folder-answers");
  await writeFile(folderAnswers, "");
  app = await startApp({ home, env: { ...HOOKS, QUILLMARK_TEST_PICK_FOLDER: folderAnswers } });
});

after(async () => {
  await app?.close();
});

/** The page of the window with this label, once its start-up has finished. */
async function pageOf(target, label) {
  const deadline = Date.now() + 60_000;
  while (Date.now() < deadline) {
    for (const page of await target.browser.pages()) {
      if (!page.url().startsWith("quillmark://")) continue;
      const ready = await page.evaluate(() => Boolean(document.querySelector(".drop-zone"))).catch(() => false);
      if (!ready) continue;
      const info = await hostCommand(page, "app_info").catch(() => null);
      if (info?.window === label) return page;
    }
    await sleep(200);
  }
  throw new Error(`no loaded page for ${label}\n${target.output()}`);
}

const rowCount = (page) => page.evaluate(() => document.querySelectorAll(".queue-row").length);
async function openWindow(from, label) {
  await hostCommand(from, "menu_shortcut", { id: "new-window" });
  return pageOf(app, label);
}

/** Closes the window of `page` as its Ctrl+W would; `witness` is another window's page. */
async function closeWindow(page, label, witness) {
  await hostCommand(page, "menu_shortcut", { id: "close-window" }).catch(() => {});
  await until(app, async () => !(await hostCommand(witness, "test_describe_windows")).some((w) => w.label === label), `${label} closed`);
}

async function queueFolder(page) {
  await writeFile(folderAnswers, `${scans}\n`);
  await clickButton(page, "Select Folder");
  await page.waitForFunction(() => document.querySelectorAll(".queue-row").length === 3, { timeout: 30_000 });
  await sleep(SAVE_SETTLE_MS);
}

test("a reload keeps a window's queue; closed, it is offered to the next window and restored there", async () => {
  const first = await pageOf(app, "win-1");
  const second = await openWindow(first, "win-2");
  await queueFolder(second);

  // A reload keeps the window's session: the queue comes straight back, no card.
  await second.reload();
  const reloaded = await pageOf(app, "win-2");
  await reloaded.waitForFunction(() => document.querySelectorAll(".queue-row").length === 3, { timeout: 30_000 });
  assert.equal(await reloaded.$(".restore-card"), null);
  assert.ok((await logLines(reloaded)).includes("success: Restored 3 files from previous session"));

  await closeWindow(reloaded, "win-2", first);
  const third = await openWindow(first, "win-3");
  await third.waitForSelector(".restore-card", { timeout: 30_000 });
  assert.equal(await textOf(third, "#restore-card-title"), "3 files from a previous session");
  assert.equal(await textOf(third, ".restore-card p"), "From folder Letters. Restore them here or discard them.");
  await inBothThemes(third, "restore-card");

  await clickButton(third, "Restore files", { within: "restore-card" });
  await third.waitForFunction(() => document.querySelectorAll(".queue-row").length === 3, { timeout: 30_000 });
  assert.equal(await third.$(".restore-card"), null);
  assert.ok((await logLines(third)).includes("success: Restored 3 files from previous session"));
  await sleep(SAVE_SETTLE_MS);
});

test("two windows restoring one queue at once: one gets it, the other is told", async () => {
  const first = await pageOf(app, "win-1");
  const third = await pageOf(app, "win-3");
  await closeWindow(third, "win-3", first);
  const a = await openWindow(first, "win-4");
  const b = await openWindow(first, "win-5");
  await a.waitForSelector(".restore-card", { timeout: 30_000 });
  await b.waitForSelector(".restore-card", { timeout: 30_000 });

  await Promise.all([
    clickButton(a, "Restore files", { within: "restore-card" }),
    clickButton(b, "Restore files", { within: "restore-card" }),
  ]);
  await until(app, async () => (await a.$(".restore-card")) === null && (await b.$(".restore-card")) === null, "both cards gone");
  assert.deepEqual([await rowCount(a), await rowCount(b)].sort(), [0, 3]);
  const told = [...(await logLines(a)), ...(await logLines(b))].filter(
    (line) => line === "info: Those files were already restored in another tab",
  );
  assert.equal(told.length, 1);

  // Its window is open: a new window is offered nothing.
  const c = await openWindow(first, "win-6");
  await sleep(SAVE_SETTLE_MS);
  assert.equal(await c.$(".restore-card"), null);
});

test("after the app is killed, its next start offers the queue at once", async () => {
  process.kill(-app.process.pid, "SIGKILL");
  await until(app, async () => app.exited() !== null, "the app gone");
  await app.close();
  app = await startApp({ home, env: { ...HOOKS, QUILLMARK_TEST_PICK_FOLDER: folderAnswers } });
  const page = await pageOf(app, "win-1");
  await page.waitForSelector(".restore-card", { timeout: 30_000 });
  assert.equal(await textOf(page, "#restore-card-title"), "3 files from a previous session");
  await clickButton(page, "Discard them", { within: "restore-card" });
  await until(app, async () => (await logLines(page)).includes("info: Discarded the files from a previous session"), "the discard");
  assert.equal(await page.$(".restore-card"), null);
});
