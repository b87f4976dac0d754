// The real app on a desktop without a keyring (no Secret Service: the session bus points
// nowhere): a key typed in Settings says at once that it was not saved and what to install, and
// a run that cannot start for want of the key leaves the processing state, says why in the view
// the user is looking at, and leads back to the queue.

import assert from "node:assert/strict";
import { writeFile } from "node:fs/promises";
import path from "node:path";
import { after, before, test } from "node:test";

import { clickButton, homeWithLetters, inBothThemes, logLines, startApp, storeValue, textOf } from "./harness.mjs";

let app;
let page;
let letters;
let folderAnswers;

before(async () => {
  let home;
  ({ home, letters, folderAnswers } = await homeWithLetters(2));
  app = await startApp({
    home,
    env: {
      DBUS_SESSION_BUS_ADDRESS: `unix:path=${path.join(home.root, "no-bus")}`,
      QUILLMARK_TEST_PICK_FOLDER: folderAnswers,
      QUILLMARK_TEST_HOOKS: "1",
    },
  });
  page = await app.page();
  await page.waitForFunction(() => Boolean(window.__qmStore), { timeout: 60_000 });
});

after(async () => {
  await app?.close();
});

test("a key that cannot be stored says so at once in Settings, naming a keyring to install", async () => {
  await page.click('[data-header="settings"]');
  await (await page.waitForSelector('.provider-button[data-provider="openrouter"]', { timeout: 30_000 })).click();
  const keyField = await page.waitForSelector('input[aria-label="OpenRouter API key"]', { timeout: 30_000 });
  await keyField.type("sk-or-nowhere");
  const problem = await page.waitForSelector(".key-problem", { timeout: 30_000 });
  assert.equal(await problem.evaluate((node) => node.getAttribute("role")), "alert");
  const said = await problem.evaluate((node) => node.textContent);
  assert.match(said, /^Your OpenRouter API key was not saved/);
  assert.match(said, /gnome-keyring/);
  assert.ok(!said.includes("sk-or-nowhere"), "the key itself is never shown");
  await page.evaluate(() => document.activeElement?.blur());
  await inBothThemes(page, "settings-key-not-saved");
});

test("a run that cannot read its key ends its processing state, says why in the view and leads back", async () => {
  await page.click(".settings-back");
  await page.waitForSelector(".drop-zone", { timeout: 30_000 });
  await writeFile(folderAnswers, `${letters}\n`);
  await clickButton(page, "Select Folder");
  await page.waitForFunction(() => document.querySelectorAll(".queue-row").length === 2, { timeout: 30_000 });
  await page.waitForSelector('.start-button[data-ready="yes"]', { timeout: 30_000 });
  await page.click(".start-button");

  const failure = await page.waitForSelector(".processing-view .run-not-started", { timeout: 30_000 });
  assert.equal(await textOf(page, ".run-not-started h2"), "Transcription could not start");
  assert.match(await failure.evaluate((node) => node.textContent), /gnome-keyring/);
  assert.equal(await storeValue(page, (s) => s.isProcessing), false);
  assert.equal(await page.$(".progress-card"), null, "no progress is shown for a run that never started");
  assert.ok((await logLines(page)).some((line) => line.startsWith("error: Failed to start: ")));
  await inBothThemes(page, "run-not-started");

  await clickButton(page, "Back to Queue");
  await page.waitForSelector(".drop-zone", { timeout: 30_000 });
  assert.equal(await page.$$eval(".queue-row", (rows) => rows.length), 2, "the queue is kept");
});
