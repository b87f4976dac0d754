// A first start without a working folder: the first-run screen, the folder picker (answered
// through the host's test hook), the New screen, the header and the theme.

import assert from "node:assert/strict";
import { access, mkdir, readFile, writeFile } from "node:fs/promises";
import path from "node:path";
import { after, before, test } from "node:test";

import { clickButton, makeHome, screenshot, startApp, textOf } from "./harness.mjs";

let home;
let app;
let answers;
let workingFolder;

before(async () => {
  home = await makeHome();
  workingFolder = path.join(home.root, "Documents", "Quillmark");
  await mkdir(workingFolder, { recursive: true });
  answers = path.join(home.root, "picker-answers");
  await writeFile(answers, "");
  app = await startApp({ home, env: { QUILLMARK_TEST_PICK_FOLDER: answers } });
});

after(async () => {
  await app?.close();
});

const exists = (file) => access(file).then(() => true, () => false);
const currentHeaderButton = (page) =>
  page.$$eval(".header-button.is-current", (buttons) => buttons.map((b) => b.getAttribute("data-header")));
const shownView = (page) => page.$eval("[data-view-shown]", (node) => node.getAttribute("data-view-shown"));

test("without a working folder the first-run screen asks for one; a cancelled picker changes nothing", async () => {
  const page = await app.page();
  assert.equal(await textOf(page, "h1"), "Choose a Working Folder");
  await screenshot(page, "first-run");

  await writeFile(answers, "-\n");
  await clickButton(page, "Choose a Working Folder");
  await page.waitForFunction(() => {
    const button = [...document.querySelectorAll("button")].find((b) => b.textContent === "Choose a Working Folder");
    return button && !button.disabled;
  });
  assert.equal(await exists(path.join(workingFolder, "config.json")), false);
});

test("choosing a folder lays it out and opens the New screen", async () => {
  const page = await app.page();
  await writeFile(answers, `${workingFolder}\n`);
  await clickButton(page, "Choose a Working Folder");
  await page.waitForSelector(".shell-header", { timeout: 30_000 });

  const config = JSON.parse(await readFile(path.join(workingFolder, "config.json"), "utf8"));
  assert.equal(config.version, "1.0.0");
  assert.ok(!Number.isNaN(Date.parse(config.lastOpened)));
  assert.equal(await exists(path.join(workingFolder, "batches")), true);
  assert.equal(await shownView(page), "queue");
  assert.deepEqual(await currentHeaderButton(page), ["new"]);
  assert.equal(await textOf(page, ".api-key-card h2"), "Set up your API key to start transcribing");
  await screenshot(page, "new-screen-light");
});

test("the header switches views and lights only the current one", async () => {
  const page = await app.page();
  for (const [label, view, lit] of [
    ["Library", "library", ["library"]],
    ["My Transcriptions", "batches", ["batches"]],
    ["Settings", "settings", ["settings"]],
    ["Help", "help", ["help"]],
  ]) {
    await clickButton(page, label);
    await page.waitForFunction((v) => document.querySelector("[data-view-shown]")?.dataset.viewShown === v, {}, view);
    assert.deepEqual(await currentHeaderButton(page), lit, label);
  }
  await page.click(".header-logo");
  await page.waitForFunction(() => document.querySelector("[data-view-shown]")?.dataset.viewShown === "queue");
  assert.deepEqual(await currentHeaderButton(page), ["new"]);
});

test("the page follows the system colour scheme live", async () => {
  const page = await app.page();
  const rootTheme = () =>
    page.evaluate(() => ({
      classes: document.documentElement.className,
      scheme: getComputedStyle(document.documentElement).colorScheme,
    }));
  await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "dark" }]);
  await page.waitForFunction(() => document.documentElement.classList.contains("dark"));
  assert.deepEqual(await rootTheme(), { classes: "dark", scheme: "dark" });
  await screenshot(page, "new-screen-dark");
  await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "light" }]);
  await page.waitForFunction(() => document.documentElement.classList.contains("light"));
  assert.deepEqual(await rootTheme(), { classes: "light", scheme: "light" });
});

test("the next start reopens the remembered folder without asking", async () => {
  await app.close();
  app = await startApp({ home, env: { QUILLMARK_TEST_PICK_FOLDER: answers } });
  const page = await app.page();
  await page.waitForSelector(".shell-header", { timeout: 30_000 });
  assert.equal(await page.$("h1#first-run-heading"), null);
});
