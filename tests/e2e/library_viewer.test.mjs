// The Library browser and the document viewer on the real app: a library two folders deep is
// browsed with its clean-up status, a range is selected with Shift, a search result opens its
// page with the match marked over the printed word, the page zooms and turns, and the page's
// AI clean-up is run against a loopback model server, edited, saved and deleted.

import assert from "node:assert/strict";
import { access, mkdir, readdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { after, before, test } from "node:test";

import {
  answerQuestions,
  askedQuestions,
  clickButton,
  hostCommand,
  inBothThemes,
  logLines,
  homeWithWorkingFolder,
  pdfFromObjects,
  runCli,
  startApp,
  startChatProvider,
  storeValue,
  textOf,
  until,
  useLocalProvider,
  writeHostSettings,
} from "./harness.mjs";

const PAGE = { width: 612, height: 792 };
// The word the search finds, printed in black (a visible text layer, so the page shows it).
const WORD = { text: "Harrington", x: 180, baseline: 420, size: 18 };
// Helvetica's advance widths of the word's letters, in thousandths of the font size.
const HELVETICA = { M: 833, " ": 278, H: 722, a: 556, r: 333, i: 222, n: 556, g: 556, t: 278, o: 556 };
const LINE_START = "Mr ";
const CLEANED = "Mr Harrington of Cork spoke at length.";

let home;
let app;
let provider;
let answers;
let gazette;
let saveFolder;

const exists = (file) => access(file).then(() => true, () => false);

/** A PDF of pages of printed lines: [{x, y, size, text}] per page. */
function printedPdf(pages) {
  const objects = ["<< /Type /Catalog /Pages 2 0 R >>"];
  const kids = pages.map((_, i) => `${4 + 2 * i} 0 R`).join(" ");
  objects.push(`<< /Type /Pages /Kids [${kids}] /Count ${pages.length} >>`);
  objects.push("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pages.forEach((lines, i) => {
    const content = lines.map((line) => `BT /F1 ${line.size ?? 11} Tf ${line.x ?? 72} ${line.y} Td (${line.text}) Tj ET`).join("\n");
    objects.push(`<< /Type /Page /Parent 2 0 R /MediaBox [0 0 ${PAGE.width} ${PAGE.height}] /Resources << /Font << /F1 3 0 R >> >> /Contents ${5 + 2 * i} 0 R >>`);
    objects.push(`<< /Length ${content.length} >>\nstream\n${content}\nendstream`);
  });
  return pdfFromObjects(objects);
}

const filler = (count) => Array.from({ length: count }, (_, n) => ({ y: 740 - 16 * n, text: `Line ${n} of the minutes of the county court` }));

async function writePdf(file, pages) {
  await mkdir(path.dirname(file), { recursive: true });
  await writeFile(file, printedPdf(pages));
}

const browseRows = (page) => page.$$eval(".browser-row", (rows) => rows.map((row) => ({
  name: row.querySelector(".browser-name")?.textContent ?? "",
  checked: row.querySelector("input[type=checkbox]")?.checked ?? false,
  status: row.querySelector(".browser-status")?.textContent ?? "",
})));

async function checkRow(page, name, { shift = false } = {}) {
  const box = await page.waitForSelector(`xpath///li[contains(@class,"browser-row")][.//button[normalize-space(.)="${name}"]]//input[@type="checkbox"]`);
  if (shift) await page.keyboard.down("Shift");
  await box.click();
  if (shift) await page.keyboard.up("Shift");
}

async function openRow(page, name) {
  const button = await page.waitForSelector(`xpath///button[contains(@class,"browser-name")][normalize-space(.)="${name}"]`);
  await button.click();
}

before(async () => {
  home = await homeWithWorkingFolder();
  gazette = path.join(home.root, "Gazette");
  saveFolder = path.join(home.root, "Exports");
  await mkdir(saveFolder, { recursive: true });
  await writeHostSettings(home, { saveFolder });
  await writePdf(path.join(gazette, "1890", "Issue 10.pdf"), [filler(20), [...filler(8), { x: WORD.x, y: WORD.baseline, size: WORD.size, text: `${LINE_START}${WORD.text} of Cork spoke` }]]);
  await writePdf(path.join(gazette, "1890", "Issue 2.pdf"), [filler(12)]);
  await writePdf(path.join(gazette, "1890", "Issue 3.pdf"), [filler(12), filler(4)]);
  await writePdf(path.join(gazette, "1890", "June", "Supplement.pdf"), [filler(6)]);
  await writePdf(path.join(gazette, "1890", "July", "Extra.pdf"), [filler(6)]);
  await writePdf(path.join(gazette, "1891", "Issue 1.pdf"), [filler(6)]);
  await runCli(home, ["library", "add", gazette]);
  await runCli(home, ["library", "index", "Gazette"]);
  // One file added after the index was built: its text was never cached.
  await writePdf(path.join(gazette, "1890", "Late.pdf"), [filler(3)]);
  provider = await startChatProvider(() => CLEANED);
  answers = path.join(home.root, "question-answers");
  await answerQuestions(answers, []);
  app = await startApp({ home, env: { QUILLMARK_TEST_HOOKS: "1", QUILLMARK_TEST_CONFIRM: answers } });
  const page = await app.page();
  await page.waitForFunction(() => Boolean(window.__qmStore), { timeout: 60_000 });
  await useLocalProvider(app, page, provider.baseUrl);
  await clickButton(page, "Library");
});

after(async () => {
  await app?.close();
  await provider?.close();
});

test("the browser drills into a folder, shows clean-up status and selects a range with Shift", async () => {
  const page = await app.page();
  await (await page.waitForSelector("xpath///button[contains(@class,'library-name')][normalize-space(.)='Gazette']")).click();
  await page.waitForSelector('[data-view="library-browse"]');
  await page.waitForFunction(() => document.querySelectorAll(".browser-row").length === 2);
  await openRow(page, "1890");
  await page.waitForFunction(() => document.querySelectorAll(".browser-row").length === 6);
  await page.waitForFunction(() => !document.querySelector(".browser-progress"), { timeout: 30_000 });
  const rows = await browseRows(page);
  assert.deepEqual(rows.map((row) => row.name), ["July", "June", "Issue 2.pdf", "Issue 3.pdf", "Issue 10.pdf", "Late.pdf"]);
  assert.deepEqual(rows.slice(2).map((row) => row.status), ["0 / 1 cleaned", "0 / 2 cleaned", "0 / 2 cleaned", "Not indexed"]);
  assert.equal(await textOf(page, ".browser-crumb-current"), "1890");
  // Building the search cache caches the late file's text; the folder is listed again when it ends.
  const [{ id }] = await storeValue(page, (state) => state.libraries);
  await hostCommand(page, "library_build", { id });
  await until(app, async () => (await browseRows(page)).at(-1)?.status === "0 / 1 cleaned", "the late file's page count");

  await checkRow(page, "June");
  await checkRow(page, "Issue 10.pdf", { shift: true });
  const checked = (await browseRows(page)).filter((row) => row.checked).map((row) => row.name);
  assert.deepEqual(checked, ["June", "Issue 2.pdf", "Issue 3.pdf", "Issue 10.pdf"]);
  await inBothThemes(page, "library-browser");

  // A file opened from the folder steps to its neighbours with the arrow keys.
  await openRow(page, "Issue 2.pdf");
  await page.waitForSelector('[data-view="library-doc"]');
  await page.waitForFunction(() => document.querySelector(".viewer-folder-title")?.textContent?.includes("· 4 files"));
  assert.equal(await textOf(page, ".viewer-folder-table tr.is-open td"), "Issue 2.pdf");
  await page.keyboard.press("ArrowDown");
  await page.waitForFunction(() => document.querySelector(".viewer-file-name")?.textContent === "Issue 3.pdf");
  await page.waitForFunction(() => document.querySelector(".viewer-where")?.textContent === "1890 · Page 1 of 2");
  await inBothThemes(page, "library-viewer-folder");
  await (await page.waitForSelector(".viewer-file-name")).click();
  await page.waitForSelector('[data-view="library-browse"]');
  await page.waitForFunction(() => document.querySelectorAll(".browser-row").length === 6);

  // A breadcrumb goes back up and clears the selection.
  await clickButton(page, "Gazette", { within: "browser-crumbs" });
  await page.waitForFunction(() => document.querySelectorAll(".browser-row").length === 2);
  assert.deepEqual((await browseRows(page)).filter((row) => row.checked), []);
});

test("a search result opens its page in the viewer with the match over the printed word", async () => {
  const page = await app.page();
  await (await page.waitForSelector("button[title='Back to library list']")).click();
  const box = await page.waitForSelector('input[aria-label="Search the Library"]:not([disabled])');
  await box.type(WORD.text);
  await box.press("Enter");
  await until(app, async () => (await storeValue(page, (state) => state.librarySearchState))?.isSearching === false, "the search");
  await (await page.waitForSelector(".search-results-list [role='row'], .search-results-list button, .search-result-row")).click();
  await page.waitForSelector('[data-view="library-doc"]');
  await page.waitForFunction(() => document.querySelector(".viewer-where")?.textContent?.includes("Page 2 of 2"));
  const current = await page.waitForSelector(".viewer-highlight.is-current", { timeout: 30_000 });
  await page.waitForFunction(() => document.querySelector(".viewer-page-image")?.complete);

  // Where the word is printed, in screen pixels: its advance width from the font's metrics, its
  // height from the cap height (0.72) down to the baseline.
  const zoom = await page.$eval(".viewer-page", (node, width) => node.getBoundingClientRect().width / width, PAGE.width);
  const pageBox = await page.$eval(".viewer-page", (node) => node.getBoundingClientRect().toJSON());
  const advance = (text) => [...text].reduce((sum, letter) => sum + HELVETICA[letter], 0) / 1000 * WORD.size;
  const start = WORD.x + advance(LINE_START);
  const printed = {
    left: pageBox.x + start * zoom,
    right: pageBox.x + (start + advance(WORD.text)) * zoom,
    top: pageBox.y + (PAGE.height - WORD.baseline - 0.72 * WORD.size) * zoom,
    bottom: pageBox.y + (PAGE.height - WORD.baseline) * zoom,
  };
  const marked = await current.evaluate((node) => node.getBoundingClientRect().toJSON());
  const slack = 4 * zoom;
  assert.ok(marked.x <= printed.left + 1 && marked.x >= printed.left - slack, `left ${marked.x} vs ${printed.left}`);
  assert.ok(marked.x + marked.width >= printed.right - 1 && marked.x + marked.width <= printed.right + slack, `right ${marked.x + marked.width} vs ${printed.right}`);
  assert.ok(marked.y <= printed.top && marked.y + marked.height >= printed.bottom, `vertical ${JSON.stringify(marked)} vs ${JSON.stringify(printed)}`);
  assert.ok(marked.height <= WORD.size * 1.6 * zoom, `height ${marked.height}`);
  await inBothThemes(page, "library-viewer-highlight");
});

test("the page zooms with the buttons and the wheel, and turns", async () => {
  const page = await app.page();
  const zoomText = () => textOf(page, ".viewer-zoom-line > span");
  const before = await zoomText();
  await (await page.waitForSelector("button[title='Zoom in']")).click();
  await until(app, async () => (await zoomText()) !== before, "the zoom to change");
  const zoomed = Number((await zoomText()).match(/(\d+)%/)[1]);
  const fitted = Number(before.match(/(\d+)%/)[1]);
  assert.equal(zoomed - fitted, 25);
  const canvas = await page.$(".viewer-canvas");
  const middle = await canvas.evaluate((node) => { const r = node.getBoundingClientRect(); return { x: r.x + r.width / 2, y: r.y + r.height / 2 }; });
  await page.mouse.move(middle.x, middle.y);
  for (let i = 0; i < 40; i++) await page.mouse.wheel({ deltaY: -100 });
  await until(app, async () => (await zoomText()).endsWith("600%"), "the zoom to stop at 600%");
  await clickButton(page, "Reset");
  await until(app, async () => (await zoomText()) === before, "fit to width again");

  await (await page.waitForSelector("button[title='Previous page']")).click();
  await page.waitForFunction(() => document.querySelector(".viewer-where")?.textContent?.includes("Page 1 of 2"));
  assert.equal(await page.$(".viewer-highlight"), null);
  const remembered = await storeValue(page, (state) => state.libraryViewerPage);
  assert.equal(remembered.page, 1);
  await (await page.waitForSelector("button[title='Next page']")).click();
  await page.waitForSelector(".viewer-highlight.is-current");
});

test("the page's AI clean-up runs against the provider, is edited, saved and deleted", async () => {
  const page = await app.page();
  await clickButton(page, "Clean with AI");
  await page.waitForSelector('[role="dialog"][aria-label="AI Cleanup"]');
  assert.equal(await textOf(page, ".cleanup-title h2"), "AI Cleanup · Issue 10.pdf · Page 2");
  assert.equal(await textOf(page, ".cleanup-subtitle"), "No cleanup yet for this page");
  assert.ok((await page.$eval('textarea[aria-label="Original OCR"]', (area) => area.value)).includes(`Mr ${WORD.text} of Cork spoke`));
  await clickButton(page, "Clean page");
  await page.waitForFunction((text) => document.querySelector('textarea[aria-label="AI-cleaned (editable)"]')?.value === text, {}, CLEANED);
  await until(app, async () => (await logLines(page)).includes("success: Cleaned page 2 of Issue 10.pdf"), "the clean-up's log line");
  assert.equal(await textOf(page, ".cleanup-subtitle"), "scribe-1");
  await page.waitForSelector("xpath///footer[contains(@class,'cleanup-foot')]//button[normalize-space(.)='Regenerate']");

  const area = await page.$('textarea[aria-label="AI-cleaned (editable)"]');
  await area.click();
  await page.keyboard.press("End");
  await page.keyboard.type(" Edited by hand.");
  await page.waitForSelector("xpath///span[normalize-space(.)='Unsaved edits']");
  await inBothThemes(page, "library-cleanup-dialog");
  await clickButton(page, "Save edits");
  await until(app, async () => (await logLines(page)).includes("success: Saved edits to cleanup (page 2)"), "the saved edit");
  const { stdout } = await runCli(home, ["library", "cleanups", "Gazette", "1890/Issue 10.pdf", "--json"]);
  const stored = JSON.parse(stdout.trim().split("\n")[0]);
  assert.equal(stored.cleanedText, `${CLEANED} Edited by hand.`);

  await (await page.waitForSelector('[role="dialog"] button[title="Close"]')).click();

  // The clean-up written into the PDF (after a backup), then the backup put back.
  const pdf = path.join(gazette, "1890", "Issue 10.pdf");
  const backup = path.join(gazette, "1890", "Issue 10.bak.pdf");
  await answerQuestions(answers, [true]);
  await clickButton(page, "Write back (1)");
  await until(app, async () => (await logLines(page)).includes("success: Wrote 1 cleaned page into Issue 10.pdf (backup created)"), "the write-back");
  assert.deepEqual(await askedQuestions(answers), ['Embed 1 AI cleanup into the original PDF?  A backup ".bak.pdf" will be created next to the file before any changes.']);
  assert.equal(await exists(backup), true);
  await page.waitForSelector(".viewer-highlight.is-current");
  await answerQuestions(answers, [true]);
  await clickButton(page, "Restore .bak");
  await until(app, async () => (await logLines(page)).includes("success: Restored Issue 10.pdf from backup."), "the restore");
  assert.equal(await exists(backup), false);
  assert.equal(await exists(pdf), true);

  await clickButton(page, "PAGE XML");
  await until(app, async () => (await readdir(saveFolder)).includes("Issue 10 - PAGE XML.zip"), "the PAGE XML archive in the save folder");
  await inBothThemes(page, "library-viewer-tools");

  // Two columns clipped into one PNG in the save folder.
  await clickButton(page, "Clip");
  await page.waitForSelector('aside[aria-label="Clip article"]');
  await page.$eval(".viewer-canvas", (view) => view.scrollTo(0, 0));
  await page.waitForFunction(() => document.querySelector(".viewer-canvas").scrollTop === 0);
  const pageBox = await page.$eval(".viewer-page", (node) => node.getBoundingClientRect().toJSON());
  const zoom = pageBox.width / PAGE.width;
  const drag = async (x0, y0, x1, y1) => {
    await page.mouse.move(pageBox.x + x0 * zoom, pageBox.y + y0 * zoom);
    await page.mouse.down();
    await page.mouse.move(pageBox.x + x1 * zoom, pageBox.y + y1 * zoom, { steps: 4 });
    await page.mouse.up();
  };
  await drag(60, 40, 300, 200);
  await drag(320, 40, 520, 150);
  const labels = await page.$$eval(".clip-row-label", (rows) => rows.map((row) => row.textContent));
  assert.deepEqual(labels, ["#1 · 240×160", "#2 · 200×110"]);
  await page.waitForFunction(() => (document.querySelector(".clip-preview img")?.naturalWidth ?? 0) > 0, { timeout: 30_000 });
  await inBothThemes(page, "library-viewer-clip");
  await page.click(".clip-preview");
  await page.waitForSelector('[role="dialog"][aria-label="Clip preview"]');
  await page.keyboard.press("Escape");
  await page.waitForFunction(() => !document.querySelector('[aria-label="Clip preview"][role="dialog"]'));
  assert.notEqual(await storeValue(page, (state) => state.librarySearchState), null);
  await clickButton(page, "Save PNG");
  await until(app, async () => (await readdir(saveFolder)).includes("Gazette - Issue 10.png"), "the clip in the save folder");
  await clickButton(page, "Done");

  await clickButton(page, "AI cleanup");
  await page.waitForSelector('[role="dialog"][aria-label="AI Cleanup"]');
  await answerQuestions(answers, [true]);
  await clickButton(page, "Delete");
  await until(app, async () => (await logLines(page)).includes("info: Deleted cleanup for page 2"), "the deletion");
  assert.deepEqual(await askedQuestions(answers), ["Delete the AI cleanup for this page?"]);
  assert.equal(await textOf(page, ".cleanup-subtitle"), "No cleanup yet for this page");
  await (await page.waitForSelector('[role="dialog"] button[title="Close"]')).click();
});
