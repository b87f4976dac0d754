// The Library's search: a tolerant query over a library of PDFs streams its results into the
// panel, which sorts them by its column headers, moves with the keyboard and shows a chosen
// result's page with the match marked; Advanced Search builds a query; a long search stops.

import assert from "node:assert/strict";
import { mkdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { after, before, test } from "node:test";

import { clickButton, inBothThemes, makeHome, runCli, startOnLibrary, storeValue, textOf, textPdf, until } from "./harness.mjs";

const FILLER = Array.from({ length: 20 }, (_, n) => `Line ${n} of the minutes of the county court`);
const LONG_COUNT = 1500;

let home;
let app;

const searchState = (page) => storeValue(page, (state) => state.librarySearchState);
const finished = async (page) => {
  const state = await searchState(page);
  return state !== null && !state.isSearching;
};

async function writePdfs(folder, files) {
  for (const [name, pages] of Object.entries(files)) {
    await mkdir(path.dirname(path.join(folder, name)), { recursive: true });
    await writeFile(path.join(folder, name), textPdf(pages));
  }
}

async function search(page, query) {
  const box = await page.waitForSelector('input[aria-label="Search the Library"]:not([disabled])');
  await box.click({ clickCount: 3 });
  await box.type(query);
  await box.press("Enter");
}

before(async () => {
  home = await makeHome();
  const work = path.join(home.root, "Quillmark");
  await mkdir(work, { recursive: true });
  await runCli(home, ["folder", "set", work]);
  const gazette = path.join(home.root, "Gazette");
  const files = {
    "1890/Issue 10.pdf": [FILLER, ["Mr Harrington of Cork spoke", ...FILLER]],
    "1890/Issue 2.pdf": [["The Hamngton family arrived"], FILLER],
    "1891/Issue 1.pdf": [FILLER, FILLER, ["Judge Harrington presided", "and Harington the clerk"]],
  };
  for (let i = 0; i < 30; i++) files[`1892/Filler ${i}.pdf`] = [FILLER];
  await writePdfs(gazette, files);
  const long = {};
  for (let i = 0; i < LONG_COUNT; i++) long[`box ${i % 20}/Register ${i}.pdf`] = [FILLER, FILLER, FILLER, FILLER, FILLER];
  await writePdfs(path.join(home.root, "Registers"), long);
  await runCli(home, ["library", "add", gazette]);
  await runCli(home, ["library", "add", path.join(home.root, "Registers")]);
  app = await startOnLibrary(home);
});

after(async () => {
  await app?.close();
});

test("the scope picker chooses one library, and a tolerant query streams its results", async () => {
  const page = await app.page();
  await page.waitForSelector(".scope-button");
  assert.equal((await textOf(page, ".scope-button")).replace("▾", "").trim(), "All libraries");
  await inBothThemes(page, "library-search-bar");
  await page.click(".scope-button");
  const registers = await page.waitForSelector(`xpath///li[.//span[starts-with(normalize-space(.), "Registers")]]//input[@type="checkbox"]`);
  await registers.click();
  const expand = await page.waitForSelector(`xpath///li[.//span[starts-with(normalize-space(.), "Gazette")]]//button[@title="Show subfolders"]`);
  await expand.click();
  await page.waitForSelector(`xpath///label[starts-with(normalize-space(.), "1890")]`);
  await inBothThemes(page, "library-scope-picker");
  await page.mouse.click(5, 5);
  assert.equal((await textOf(page, ".scope-button")).replace("▾", "").trim(), "Gazette");
  assert.equal(await page.$eval('input[aria-label="Search the Library"]', (box) => box.placeholder), "Search this library… (Enter to run)");

  await search(page, "harrington~");
  await until(app, () => finished(page), "the search to finish", 60_000);
  const state = await searchState(page);
  assert.equal(state.resultCount, 4, JSON.stringify(state));
  assert.equal(state.scanned, 33);
  await page.waitForSelector(".result-row:not(.is-loading)");
  assert.match(await textOf(page, ".search-results-title"), /"harrington~" - 4 results · Scanned 33 PDFs in \d+s/);
  // Sorted by file name, numbers by value: Issue 1, 2, 10, whatever folder each is in.
  const names = await page.$$eval(".result-row .result-name", (rows) => rows.map((row) => row.textContent));
  assert.deepEqual(names, ["Issue 1.pdf", "Issue 1.pdf", "Issue 2.pdf", "Issue 10.pdf"]);
  await inBothThemes(page, "library-search-results");
});

test("the column headers sort, the arrows move, and a chosen result shows its page", async () => {
  const page = await app.page();
  const pages = () => page.$$eval(".result-row .result-page", (rows) => rows.map((row) => row.textContent));
  await clickButton(page, "Page");
  await until(app, async () => (await pages()).join(",") === "1,2,3,3", "rows by page");
  assert.match(await textOf(page, ".search-results-columns"), /Page ▲/);
  await clickButton(page, "Page ▲");
  await until(app, async () => (await pages()).join(",") === "3,3,2,1", "rows by page, descending");
  await clickButton(page, "Page ▼");
  assert.deepEqual(await storeValue(page, (state) => state.librarySearchSort), { key: "arrival", dir: "asc" });

  await clickButton(page, "File");
  await (await page.waitForSelector(".result-row:not(.is-loading)")).click();
  await page.waitForSelector(".result-preview-text mark");
  assert.equal(await textOf(page, ".result-preview-text mark"), "Harrington");
  await page.keyboard.press("ArrowDown");
  await until(app, async () => (await textOf(page, ".search-results-foot span")) === "2 of 4", "the second row");
  await until(app, async () => (await textOf(page, ".result-preview-text mark")) === "Harington", "its page");
  // A chosen result opens in the document viewer, with the panel below it.
  await page.waitForSelector('[data-view="library-doc"]');
  await inBothThemes(page, "library-search-preview");
  await clickButton(page, "← Back");
  await page.waitForSelector('[data-view="library"]');
});

test("Advanced Search builds the query it runs", async () => {
  const page = await app.page();
  await clickButton(page, "Advanced");
  await page.waitForSelector(".advanced-panel");
  await page.type('.advanced-panel input[aria-label="Word or phrase"]', "Mr Harrington");
  await page.type('.advanced-panel input[aria-label="Exclude words"]', "obituary");
  await inBothThemes(page, "library-advanced-search");
  await clickButton(page, "Apply", { within: "advanced-panel" });
  await until(app, async () => (await searchState(page))?.query === '~"Mr Harrington" -obituary~20', "the built query to run");
  await until(app, () => finished(page), "the search to finish", 60_000);
  assert.equal((await searchState(page)).resultCount, 1);
});

test("a long search can be stopped and keeps what it found", async () => {
  const page = await app.page();
  await page.click(".scope-button");
  await clickButton(page, "All");
  await page.mouse.click(5, 5);
  await search(page, "county");
  await until(app, async () => (await searchState(page))?.isSearching === true, "the search to start");
  await page.waitForSelector(".search-results-progress");
  await inBothThemes(page, "library-search-running");
  await clickButton(page, "Stop");
  await until(app, async () => (await searchState(page))?.searchStopped === true, "the search to stop");
  const stopped = await searchState(page);
  assert.ok(stopped.scanned < 33 + LONG_COUNT, JSON.stringify(stopped));
  assert.match(await textOf(page, ".search-results-title"), /\(stopped\)/);
  await page.keyboard.press("Escape");
  await until(app, async () => (await searchState(page)) === null, "Escape to close the panel");
});
