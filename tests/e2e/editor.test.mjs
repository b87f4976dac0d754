// The transcription editor on the real app: a batch transcribed by a loopback model server (the
// chat-completions protocol of the "local" provider) opened from the results screen; a word
// corrected and saved by autosave when the page changes; a line's box drawn by hand; the page
// reprocessed; two models compared with the word difference; a version made primary with the
// old text kept among the versions; and an OCR-tolerant search marked where it matched.

import assert from "node:assert/strict";
import { readFile, writeFile } from "node:fs/promises";
import path from "node:path";
import { after, before, test } from "node:test";

import {
  clickButton,
  homeWithLetters,
  hostCommand,
  inBothThemes,
  logLines,
  openWindow,
  startGatedChatProvider,
  storeValue,
  transcribeFolder,
  until,
  useLocalServer,
} from "./harness.mjs";

let home;
let app;
let page;
let provider;
let working;
let letters;
let folderAnswers;

const batchFolder = async () => {
  const id = await storeValue(page, (s) => s.currentBatchId ?? s.currentBatch?.id);
  return path.join(working, "batches", id);
};
const readPage = async (pageId) => JSON.parse(await readFile(path.join(await batchFolder(), "transcriptions", `${pageId}.json`), "utf8"));
const textValue = () => page.$eval(".text-pane .text-input", (node) => node.value);
const place = () => page.$eval(".editor-place", (node) => node.textContent);

before(async () => {
  // The run's pages read "Hamngton"; later answers (reprocessing) read the name right.
  provider = await startGatedChatProvider((served) =>
    served <= 2 ? `Dear Mr Hamngton,\nyour letter ${served} came today.\nYours faithfully` : "Dear Mr Harrington,\nyour letter came today.\nYours truly",
  );
  provider.open();
  ({ home, working, letters, folderAnswers } = await homeWithLetters(2));
  ({ app, page } = await openWindow(home, { QUILLMARK_TEST_PICK_FOLDER: folderAnswers }));
  await useLocalServer(app, page, provider.baseUrl);
  // A run of the two letters, from the New screen as a user starts it.
  await transcribeFolder(page, folderAnswers, letters, 2);
});

after(async () => {
  await app?.close();
  await provider?.close();
});

test("a finished batch opens in the editor; a corrected word is saved when the page changes", async () => {
  const pages = await storeValue(page, (s) => s.results.map((r) => r.fileId));
  // The second page gets a line-box record with a box for its first line only, as a model
  // that placed some of its lines leaves it.
  const second = path.join(working, "batches", await storeValue(page, (s) => s.currentBatch.id), "transcriptions", `${pages[1]}.json`);
  const record = JSON.parse(await readFile(second, "utf8"));
  record.positions = { source: "gemini", lines: [{ text: "Dear Mr Hamngton,", box: [0.1, 0.1, 0.6, 0.16] }, { text: "your letter 2 came today." }] };
  await writeFile(second, JSON.stringify(record, null, 2));

  await clickButton(page, "Edit Transcriptions");
  await page.waitForSelector(".text-pane .text-input", { timeout: 30_000 });
  assert.equal(await place(), "1 of 2");
  assert.match(await textValue(), /^Dear Mr Hamngton,/);
  await inBothThemes(page, "editor");

  await page.click(".text-pane .text-input");
  await page.keyboard.down("Control");
  await page.keyboard.press("Home");
  await page.keyboard.up("Control");
  for (let i = 0; i < "Dear Mr ".length; i++) await page.keyboard.press("ArrowRight");
  await page.keyboard.press("Delete");
  await page.keyboard.type("X");
  await page.waitForSelector("xpath/.//span[normalize-space(.)='Modified']");
  await page.click('button[aria-label="Next page"]');
  await until(app, async () => (await place()) === "2 of 2", "the second page");
  await until(app, async () => (await readPage(pages[0])).transcription.startsWith("Dear Mr Xamngton"), "the autosave of page 1");
});

test("a line without a box gets one drawn by hand", async () => {
  await page.waitForSelector(".line-box", { timeout: 30_000 });
  // The caret on the second line selects it; it has no box yet.
  await page.click(".text-pane .text-input");
  await page.evaluate(() => {
    const area = document.querySelector(".text-pane .text-input");
    const at = area.value.indexOf("\n") + 3;
    area.setSelectionRange(at, at);
    area.dispatchEvent(new Event("select", { bubbles: true }));
  });
  await page.waitForSelector("xpath/.//span[normalize-space(.)='This line has no box.']");
  await clickButton(page, "Draw its box");
  const surface = await (await page.$(".line-boxes")).boundingBox();
  await page.mouse.move(surface.x + surface.width * 0.1, surface.y + surface.height * 0.2);
  await page.mouse.down();
  await page.mouse.move(surface.x + surface.width * 0.5, surface.y + surface.height * 0.25, { steps: 5 });
  await page.mouse.up();
  await until(app, async () => (await page.$$(".line-box")).length === 2, "the drawn box");
  await clickButton(page, "Save", { within: "text-pane-foot" });
  const pages = await storeValue(page, (s) => s.results.map((r) => r.fileId));
  await until(app, async () => (await readPage(pages[1])).positions?.lines?.some((line) => line.source === "hand"), "the hand box on disk");
});

test("an OCR-tolerant search built in Advanced Search marks the misread name it found; Search Tips lists the operators", async () => {
  // Page 1 now reads "Xamngton"; page 2 still has the misread "Hamngton".
  await clickButton(page, "Advanced", { within: "batch-search-bar" });
  await page.type('.advanced-panel input[aria-label="Word or phrase"]', "harrington");
  await clickButton(page, "Apply", { within: "advanced-panel" });
  await page.waitForSelector(".search-panel", { timeout: 30_000 });
  assert.equal(await page.$eval(".batch-search .input", (input) => input.value), '~"harrington"', "the core's OCR-tolerant query");
  await until(app, async () => (await page.$$(".text-view mark")).length > 0, "the marks");
  const marked = await page.$$eval(".text-view mark", (marks) => marks.map((mark) => mark.textContent));
  // The search language's own range: the misread token, with the comma the token carries.
  assert.ok(marked.some((text) => text.startsWith("Hamngton")), marked.join("|"));
  await inBothThemes(page, "editor-search");
  await page.hover(".search-tips button");
  const tips = await page.waitForSelector(".search-tips-list", { timeout: 10_000 });
  assert.equal(await tips.$eval("h3", (node) => node.textContent), "Search Operators");
  assert.ok((await tips.$$(".search-tip")).length > 3, "the core's operators are listed");
  await inBothThemes(page, "editor-search-tips");
  await page.mouse.move(0, 0);
  // Escape ends the line selection left from drawing, then the search.
  await page.keyboard.press("Escape");
  await page.keyboard.press("Escape");
  await page.waitForSelector(".page-nav", { timeout: 30_000 });
});

test("reprocessing makes a version; comparing shows the word difference; a version becomes primary", async () => {
  await page.click('button[title="View and compare versions"]');
  await page.waitForSelector(".versions-dialog");
  await page.waitForSelector("xpath/.//p[normalize-space(.)='No additional versions available.']");

  // Cancelled while the model has not answered: no version, and Process is offered again.
  provider.hold();
  await clickButton(page, "Process", { within: "versions-dialog" });
  await until(app, async () => provider.waitingCount() === 1, "the reprocessing request");
  await inBothThemes(page, "editor-reprocessing");
  await clickButton(page, "Cancel", { within: "reprocess-row" });
  await until(app, async () => (await logLines(page)).includes("warning: Reprocessing cancelled"), "the cancelled reprocessing");
  await page.waitForSelector(".reprocess-row .primary-button:not([disabled])");
  assert.equal(await page.$(".version-row:not(.is-primary)"), null, "a cancelled reprocessing makes no version");
  provider.open();

  await clickButton(page, "Process", { within: "versions-dialog" });
  await page.waitForSelector(".version-row:not(.is-primary)", { timeout: 60_000 });
  await inBothThemes(page, "editor-versions");

  const compare = await page.waitForSelector(
    "xpath/.//li[contains(@class,'version-row') and not(contains(@class,'is-primary'))]//button[normalize-space(.)='Compare']",
  );
  await compare.click();
  await page.waitForSelector(".compare-pane");
  await clickButton(page, "Show Diff");
  await page.waitForSelector(".diff-mark.is-inserted", { timeout: 30_000 });
  const inserted = await page.$$eval(".diff-side .diff-mark.is-inserted", (marks) => marks.map((mark) => mark.textContent).join("|"));
  assert.match(inserted, /Harrington/);
  await inBothThemes(page, "editor-compare");
  await clickButton(page, "Close Diff");

  // Ctrl+S beside each other saves both sides: the primary on the left, the version on the right.
  const pageId = (await storeValue(page, (s) => s.results.map((r) => r.fileId)))[1];
  const [left, right] = await page.$$(".text-pane .text-input");
  for (const [field, note] of [[left, " Left note."], [right, " Right note."]]) {
    await field.click();
    await page.keyboard.press("End");
    await page.keyboard.down("Control");
    await page.keyboard.press("End");
    await page.keyboard.up("Control");
    await page.keyboard.type(note);
  }
  await page.keyboard.down("Control");
  await page.keyboard.press("s");
  await page.keyboard.up("Control");
  await until(app, async () => (await readPage(pageId)).transcription.endsWith(" Left note."), "the left side on disk");
  await until(app, async () => {
    const { versions } = await hostCommand(page, "editor_versions", { batchId: await storeValue(page, (s) => s.currentBatchId), pageId });
    return versions.some((v) => v.transcription.endsWith(" Right note."));
  }, "the right side on disk");
  await clickButton(page, "Close", { within: "compare-pane" });

  const before = await textValue();
  // The button carries the badge now: the version and the primary.
  assert.equal(await page.$eval('button[title="View and compare versions"] .badge', (node) => node.textContent), "2");
  await page.click('button[title="View and compare versions"]');
  await clickButton(page, "Set as primary transcription", { within: "versions-dialog" });
  await until(app, async () => (await textValue()).startsWith("Dear Mr Harrington"), "the new primary");
  // The replaced text is one of the versions now.
  const versions = await hostCommand(page, "editor_versions", {
    batchId: await storeValue(page, (s) => s.currentBatchId),
    pageId: (await storeValue(page, (s) => s.results.map((r) => r.fileId)))[1],
  });
  assert.ok(versions.versions.some((v) => v.transcription === before), "the old primary is kept as a version");
  await page.keyboard.press("Escape");
});

