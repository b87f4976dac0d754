// My Transcriptions on the real app: three saved batches (one finished, one failed, one
// paused) made from a run of two letters against a loopback model server; a tolerant search
// across all of them opened in the editor with its "in All Batches" results; the paused batch
// resumed; a range selected with Shift; one batch deleted after its confirmation.

import assert from "node:assert/strict";
import { cp, readFile, rm, writeFile } from "node:fs/promises";
import path from "node:path";
import { after, before, test } from "node:test";

import {
  answerQuestions,
  askedQuestions,
  clickButton,
  homeWithLetters,
  hostCommand,
  inBothThemes,
  logLines,
  openWindow,
  startChatProvider,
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
let questionAnswers;
let finishedId;

const batchPath = (id) => path.join(working, "batches", id);
const readManifest = async (id) => JSON.parse(await readFile(path.join(batchPath(id), "manifest.json"), "utf8"));
const rowIds = () => page.$$eval(".batch-row", (rows) => rows.map((row) => row.dataset.batchId));
const rowButtons = (id) =>
  page.$$eval(`.batch-row[data-batch-id="${id}"] .batch-row-actions button`, (buttons) => buttons.map((b) => b.textContent));

/**
 * A copy of the finished batch under its own id and name, with its second letter left
 * unsaved: paused (resume sends it again) or failed (retry sends it again).
 */
async function unfinishedCopy(id, name, status, createdAt) {
  await cp(batchPath(finishedId), batchPath(id), { recursive: true });
  await rm(path.join(batchPath(id), "batch.lock"), { force: true });
  const manifest = await readManifest(id);
  const second = manifest.files[1];
  await rm(path.join(batchPath(id), "transcriptions", `${second.id}.json`));
  second.status = status === "error" ? "error" : "pending";
  if (status === "error") second.error = "The model did not answer";
  Object.assign(manifest, { id, name, status, createdAt, updatedAt: createdAt });
  manifest.stats = { ...manifest.stats, completed: 1, failed: status === "error" ? 1 : 0 };
  await writeFile(path.join(batchPath(id), "manifest.json"), JSON.stringify(manifest, null, 2));
  await hostCommand(page, "batch_remember_source_folder", { batchId: id, path: letters });
}

before(async () => {
  provider = await startChatProvider((served) => `Dear Mr Hamngton,\nyour letter ${served} came today.`);
  ({ home, working, letters, folderAnswers, questionAnswers } = await homeWithLetters(2));
  ({ app, page } = await openWindow(home, { QUILLMARK_TEST_PICK_FOLDER: folderAnswers, QUILLMARK_TEST_CONFIRM: questionAnswers }));
  await useLocalServer(app, page, provider.baseUrl);
  await transcribeFolder(page, folderAnswers, letters, 2);
  finishedId = await storeValue(page, (s) => s.currentBatch.id);
  // The run's own batch stays this window's: the copies have no active task in the way.
  await page.evaluate(() => window.__qmStore.setState({ activeTask: null }));
  await unfinishedCopy("batch-2026-01-02-failed", "Parish letters", "error", "2026-01-02T10:00:00.000Z");
  await unfinishedCopy("batch-2026-01-01-paused", "Estate letters", "paused", "2026-01-01T10:00:00.000Z");
});

after(async () => {
  await app?.close();
  await provider?.close();
});

test("the list shows each batch with the buttons its state allows", async () => {
  await page.click('button[data-header="batches"]');
  await page.waitForSelector(".batch-row", { timeout: 30_000 });
  await until(app, async () => (await rowIds()).length === 3, "three rows");
  assert.deepEqual(await rowIds(), [finishedId, "batch-2026-01-02-failed", "batch-2026-01-01-paused"]);
  assert.deepEqual(await rowButtons("batch-2026-01-02-failed"), ["Retry failed", "Export", "Rename", "Delete"]);
  assert.deepEqual(await rowButtons("batch-2026-01-01-paused"), ["Resume", "Export", "Rename", "Delete"]);
  assert.deepEqual(await rowButtons(finishedId), ["Export", "Rename", "Delete"]);
  assert.match(await page.$eval(".transcriptions-usage", (node) => node.textContent), /^3 batches • [0-9.]+ (B|KB|MB) used$/);
  await inBothThemes(page, "transcriptions");
});

test("a tolerant search across all batches opens its first result in the editor", async () => {
  await page.click(".transcriptions-head .batch-search .input");
  await page.keyboard.type("harrington~");
  await page.keyboard.press("Enter");
  await page.waitForSelector(".search-panel", { timeout: 30_000 });
  const title = await page.$eval(".search-panel-title", (node) => node.textContent);
  assert.match(title, /“harrington~” in All Batches - 4 results/);
  const batches = await page.$$eval(".search-rows .search-batch", (cells) => cells.map((cell) => cell.textContent));
  assert.deepEqual(batches.slice(2), ["Parish letters", "Estate letters"]);
  assert.equal(await storeValue(page, (s) => s.currentBatchId), finishedId);
  assert.ok((await logLines(page)).includes('success: Found 4 results for "harrington~"'));
  await page.$eval(".search-panel", (panel) => panel.scrollIntoView({ block: "end" }));
  await inBothThemes(page, "transcriptions-search");

  // A result in another batch opens that batch at its page.
  const rows = await page.$$(".search-rows .search-row");
  await rows[3].click();
  await until(app, async () => (await storeValue(page, (s) => s.currentBatchId)) === "batch-2026-01-01-paused", "the other batch");
  await page.waitForSelector("xpath/.//button[contains(@class,'batch-title') and normalize-space(.)='Estate letters']", { timeout: 30_000 });
  await clickButton(page, "New search");
  await page.waitForSelector(".batch-row", { timeout: 30_000 });
});

test("the paused batch resumes and finishes", async () => {
  await clickButton(page, "Resume", { within: "batch-row" });
  await until(app, async () => (await readManifest("batch-2026-01-01-paused")).status === "completed", "the resumed run", 60_000);
  // The run shows its summary once it has finished the batch; only then is the list opened again.
  await page.waitForSelector(".results-screen", { timeout: 30_000 });
  await page.click('button[data-header="batches"]');
  // The list is drawn a moment after the header switches to it.
  await (await page.waitForSelector('button[title="Refresh"]', { timeout: 30_000 })).click();
  await until(app, async () => (await rowButtons("batch-2026-01-01-paused")).join() === "Export,Rename,Delete", "the finished row");
});

test("Shift selects a range; a batch is deleted after its question", async () => {
  const boxes = await page.$$(".batch-row-check");
  await boxes[0].click();
  await page.keyboard.down("Shift");
  await boxes[2].click();
  await page.keyboard.up("Shift");
  await page.waitForSelector("xpath/.//button[normalize-space(.)='Delete (3)']");
  await page.keyboard.down("Shift");
  await boxes[1].click();
  await page.keyboard.up("Shift");
  await page.waitForSelector("xpath/.//button[normalize-space(.)='Delete (1)']");
  await inBothThemes(page, "transcriptions-selected");

  await answerQuestions(questionAnswers, [true]);
  await page.click(`.batch-row[data-batch-id="batch-2026-01-02-failed"] button[title="Delete this batch"]`);
  await until(app, async () => (await rowIds()).length === 2, "the deleted row");
  assert.deepEqual(await askedQuestions(questionAnswers), ['Delete "Parish letters"? This cannot be undone.']);
  assert.ok((await logLines(page)).includes('info: Deleted "Parish letters"'));
});
