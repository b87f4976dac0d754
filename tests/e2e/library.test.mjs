// The Library tab: a folder of OCR'd PDFs added through the folder picker, its search cache
// built with progress, renamed and removed; a library added from quillmark-cli shows up too.

import assert from "node:assert/strict";
import { access, mkdir, readFile, writeFile } from "node:fs/promises";
import path from "node:path";
import { after, before, test } from "node:test";

import {
  clickButton,
  inBothThemes,
  logLines,
  makeHome,
  runCli,
  startApp,
  storeValue,
  textOf,
  textPdf,
  until,
} from "./harness.mjs";

const PDF_COUNT = 240;

let home;
let app;
let answers;
let library;

const exists = (file) => access(file).then(() => true, () => false);

async function writeLibrary(folder, count) {
  const lines = Array.from({ length: 30 }, (_, n) => `Line ${n} of the register, parish of St Mary`);
  for (let i = 0; i < count; i++) {
    const dir = path.join(folder, `${1880 + (i % 12)}`);
    await mkdir(dir, { recursive: true });
    await writeFile(path.join(dir, `register-${i}.pdf`), textPdf([lines, lines, lines]));
  }
}

const libraries = (page) => storeValue(page, (state) => state.libraries);
const precache = (page) => storeValue(page, (state) => state.libraryPrecache);

before(async () => {
  home = await makeHome();
  const work = path.join(home.root, "Quillmark");
  await mkdir(work, { recursive: true });
  await runCli(home, ["folder", "set", work]);
  library = path.join(home.root, "Parish Registers");
  await writeLibrary(library, PDF_COUNT);
  answers = path.join(home.root, "picker-answers");
  await writeFile(answers, "");
  app = await startApp({ home, env: { QUILLMARK_TEST_PICK_FOLDER: answers, QUILLMARK_TEST_HOOKS: "1" } });
  const page = await app.page();
  await page.waitForFunction(() => Boolean(window.__qmStore), { timeout: 60_000 });
});

after(async () => {
  await app?.close();
});

test("an empty Library invites a folder; the picker adds one and its PDFs are counted", async () => {
  const page = await app.page();
  await clickButton(page, "Library");
  assert.equal(await textOf(page, ".library-empty h3"), "No library folders yet");
  await inBothThemes(page, "library-empty");

  await writeFile(answers, `${library}\n`);
  await clickButton(page, "Add Folder");
  await until(app, async () => (await libraries(page))?.[0]?.fileCount === PDF_COUNT, "the count of the new library");
  assert.equal(await textOf(page, ".library-name"), "Parish Registers");
  assert.equal(await textOf(page, ".library-count"), `${PDF_COUNT} PDFs`);
  const lines = await logLines(page);
  assert.ok(lines.includes('info: Added library "Parish Registers". Counting files in the background…'), lines.join("\n"));
  await until(app, async () => (await logLines(page)).includes(`success: "Parish Registers" contains ${PDF_COUNT} PDFs.`), "the count message");
});

test("the bolt button builds the search cache with progress, and quillmark-cli sees the result", async () => {
  const page = await app.page();
  const [{ id }] = await libraries(page);
  await page.waitForSelector(".library-index-button:not([disabled])");
  await clickButton(page, "Index");
  const phases = new Set();
  let shot = false;
  await until(
    app,
    async () => {
      const progress = (await precache(page))[id];
      if (progress) phases.add(progress.phase);
      if (progress?.phase === "building" && progress.scanned > 0 && !shot) {
        shot = true;
        await inBothThemes(page, "library-building");
      }
      return (await libraries(page))[0].lastIndexedAt !== undefined;
    },
    "the build to finish",
    120_000,
  );
  assert.ok(phases.has("building"), [...phases].join(","));
  await until(app, async () => (await textOf(page, ".library-index-button")).includes("Reindex"), "the Reindex label");
  assert.equal(await textOf(page, ".library-progress-label"), "Done");
  assert.match(await textOf(page, ".library-progress-counts"), new RegExp(`${PDF_COUNT} / ${PDF_COUNT} · 100%`));
  await inBothThemes(page, "library-indexed");

  const index = JSON.parse(await readFile(path.join(library, "QUILLMARK_CACHE", "index", "meta.json"), "utf8"));
  assert.equal(index.length, PDF_COUNT);
  const { stdout } = await runCli(home, ["library", "text", "Parish Registers", "1880/register-0.pdf", "--page", "2"]);
  assert.match(stdout, /^Line 0 of the register, parish of St Mary\nLine 1 of/);
  await until(app, async () => (await logLines(page)).includes(`success: Indexed "Parish Registers": ${PDF_COUNT} built, 0 cached, 0 failed`), "the build message");
  // The progress block leaves a few seconds after the run.
  await until(app, async () => (await page.$(".library-progress")) === null, "the progress block to go", 10_000);
});

test("a library added from quillmark-cli appears in the app; rename works inline", async () => {
  const page = await app.page();
  const second = path.join(home.root, "Gazette");
  await writeLibrary(second, 1);
  await runCli(home, ["library", "add", second]);
  await clickButton(page, "My Transcriptions");
  await clickButton(page, "Library");
  await until(app, async () => (await libraries(page))?.length === 2, "the library added from the CLI");

  const row = await page.waitForSelector(`xpath///li[.//button[normalize-space(.)="Gazette"]]`);
  await (await row.waitForSelector('button[aria-label="Rename"]')).click();
  const field = await page.waitForSelector(".library-name-field");
  await field.click({ clickCount: 3 });
  await field.type("Evening Gazette");
  await field.press("Enter");
  await until(app, async () => (await libraries(page)).some((entry) => entry.name === "Evening Gazette"), "the new name");
  const { stdout } = await runCli(home, ["library", "list"]);
  assert.match(stdout, /\tEvening Gazette\t1 PDF\t/);
  const renamed = await page.waitForSelector(`xpath///li[.//button[normalize-space(.)="Evening Gazette"]]`);
  assert.equal(await renamed.$eval(".library-count", (count) => count.textContent), "1 PDF");
  await inBothThemes(page, "library-rows");
});

test("removing asks first, offers to delete the cache, and leaves the PDFs", async () => {
  const page = await app.page();
  const row = await page.waitForSelector(`xpath///li[.//button[normalize-space(.)="Parish Registers"]]`);
  await (await row.waitForSelector('button[aria-label="Remove library"]')).click();
  assert.equal(await textOf(page, "#library-remove-title"), 'Remove "Parish Registers" from the Library?');
  await inBothThemes(page, "library-remove");
  await (await page.waitForSelector(`xpath///label[contains(., "Also delete the search cache")]`)).click();
  await clickButton(page, "Remove", { within: "library-dialog" });
  await until(app, async () => (await logLines(page)).includes('success: Removed library "Parish Registers"'), "the removal");
  await until(app, async () => (await libraries(page)).length === 1, "the list without it");
  assert.equal(await exists(path.join(library, "QUILLMARK_CACHE", "cache")), false);
  assert.equal(await exists(path.join(library, "QUILLMARK_CACHE", "cleanups")), true);
  assert.equal(await exists(path.join(library, "1880", "register-0.pdf")), true);
});
