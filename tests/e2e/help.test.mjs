// The built-in guide as a user meets it: opened from the header on its first topic, searched
// (Ctrl+K, a query, a result followed to its section, where the operator table holds the core's
// own operators), and opened from the "?" beside the working folder in Settings at its section.

import assert from "node:assert/strict";
import { mkdir } from "node:fs/promises";
import path from "node:path";
import { after, before, test } from "node:test";

import { hostCommand, inBothThemes, makeHome, runCli, sleep, startApp, storeValue, textOf, until } from "./harness.mjs";

let app;
let page;

before(async () => {
  const home = await makeHome();
  const working = path.join(home.root, "Quillmark");
  await mkdir(working, { recursive: true });
  await runCli(home, ["folder", "set", working]);
  app = await startApp({ home, env: { QUILLMARK_TEST_HOOKS: "1" } });
  page = await app.page();
  await page.waitForFunction(() => Boolean(window.__qmStore), { timeout: 60_000 });
});

after(async () => {
  await app?.close();
});

/** Where the heading of a section sits once the smooth scroll has ended, in CSS pixels from the top. */
async function settledTop(anchor) {
  let last = null;
  await until(
    app,
    async () => {
      const top = await page.$eval(`#${anchor}`, (node) => Math.round(node.getBoundingClientRect().top));
      const settled = top === last;
      last = top;
      return settled;
    },
    `the scroll to ${anchor} to settle`,
  );
  return last;
}

const contentsMarks = () =>
  page.$$eval(".help-contents [aria-current]", (nodes) => nodes.map((node) => node.textContent.trim()));

test("Help in the header opens the guide on its first topic", async () => {
  await page.waitForSelector('[data-header="help"]', { timeout: 60_000 });
  await page.click('[data-header="help"]');
  await page.waitForSelector('.help-topic[data-topic="welcome"]', { timeout: 30_000 });
  assert.equal(await textOf(page, ".help-head h1"), "Help and guides");
  assert.equal(await textOf(page, ".help-topic-title"), "Welcome to Quillmark");
  assert.equal(await page.$eval('[data-header="help"]', (node) => node.getAttribute("aria-current")), "page");
  const groups = await page.$$eval(".help-group", (nodes) =>
    nodes.map((node) => [node.querySelector(".help-group-name").textContent, node.querySelectorAll(".help-topic-link").length]),
  );
  assert.deepEqual(groups, [
    ["Getting started", 2],
    ["Guides", 7],
    ["Reference", 4],
    ["Troubleshooting", 2],
  ]);
  const reference = await page.$$eval(".help-group:nth-child(3) .help-topic-link", (nodes) => nodes.map((node) => node.textContent));
  assert.deepEqual(reference, ["Settings reference", "Quillmark for Linux", "Privacy", "What’s new"]);
  await page.mouse.move(0, 0);
  await inBothThemes(page, "help-welcome");
});

test("a search lists scored sections with snippets, and a result opens its section", async () => {
  await page.keyboard.down("Control");
  await page.keyboard.press("k");
  await page.keyboard.up("Control");
  assert.equal(await page.evaluate(() => document.activeElement?.getAttribute("aria-label")), "Search help");

  await page.keyboard.type("a");
  assert.equal(await textOf(page, ".help-search-empty"), "Keep typing to search.");
  await page.keyboard.type("pi key");
  const heading = await textOf(page, ".help-results-title");
  assert.match(heading, /^\d+ results for “api key”$/);
  const results = await page.$$eval(".help-result", (nodes) => nodes.map((node) => node.dataset.result));
  assert.deepEqual(results.slice(0, 2), ["privacy/keys", "models-providers/api-key"], "titles and keywords rank first");
  const marked = await page.$$eval(".help-result mark", (nodes) => nodes.map((node) => node.textContent.toLowerCase()));
  assert.ok(marked.length > 0 && marked.every((text) => text === "api key"), JSON.stringify(marked));
  await page.mouse.move(0, 0);
  await inBothThemes(page, "help-search");

  await page.keyboard.press("Escape");
  await page.waitForSelector('.help-topic[data-topic="welcome"]');
  await page.type(".help-search-input", "Maloney~");
  await page.click('.help-result[data-result="searching/operators"]');
  await page.waitForSelector('.help-topic[data-topic="searching"]');
  assert.equal(await page.$eval(".help-search-input", (input) => input.value), "", "following a result clears the search");
  const top = await settledTop("help-section-operators");
  assert.ok(top >= 0 && top < 40, `the section's heading is at the top (${top})`);

  const operators = await hostCommand(page, "search_operators");
  assert.ok(operators.length > 10);
  const rows = await page.$$eval(".help-operators tbody tr", (trs) => trs.map((tr) => [...tr.cells].map((cell) => cell.textContent)));
  assert.deepEqual(rows, operators.map((op) => [op.syntax, `${op.description}${op.detail}`, op.example]));
  assert.deepEqual(await contentsMarks(), ["Searching", "Search operators"]);
  await inBothThemes(page, "help-operators");
});

test("the ? beside the working folder in Settings opens the guide at Storage", async () => {
  await page.click('[data-header="settings"]');
  await page.waitForSelector(".settings-view");
  await page.click('.tab-bar-tab[data-tab="storage"]');
  await page.click('button[title="What the working directory is for"]');
  await page.waitForSelector('.help-topic[data-topic="settings"]', { timeout: 30_000 });
  assert.equal(await textOf(page, ".help-topic-title"), "Settings reference");
  const top = await settledTop("help-section-storage");
  assert.ok(top >= 0 && top < 40, `Storage is scrolled to the top (${top})`);
  assert.equal(await storeValue(page, (s) => s.helpTarget), null, "the target is taken and cleared");
  assert.deepEqual(await contentsMarks(), ["Settings reference", "Storage"]);

  // A target set while the guide is open navigates at once.
  await page.evaluate(() => window.__qmStore.getState().openHelp("win-app", "saved-files"));
  await page.waitForSelector('.help-topic[data-topic="win-app"]');
  await settledTop("help-section-saved-files");
  await sleep(100);
  await inBothThemes(page, "help-desktop-topic");
});

test("the Library topic's Groups section says how groups are made and used", async () => {
  await page.evaluate(() => window.__qmStore.getState().openHelp("library", "groups"));
  await page.waitForSelector('.help-topic[data-topic="library"]');
  await settledTop("help-section-groups");
  assert.deepEqual(await contentsMarks(), ["Library", "Groups"]);
  await sleep(100);
  await inBothThemes(page, "help-groups");
});
