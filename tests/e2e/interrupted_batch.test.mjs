// What the first-run card promises, on the real app against a loopback model server: a batch
// whose app is killed in the middle of its run is offered again at the next start and resumed
// from My Transcriptions to its end, every page sent and saved once; a past transcription is
// opened from My Transcriptions, corrected, saved, and exported with the correction.

import assert from "node:assert/strict";
import { mkdir, readFile, readdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { after, before, test } from "node:test";

import {
  blankPdf,
  clickButton,
  homeWithLetters,
  inBothThemes,
  openWindow,
  queueFolderAndStart,
  startGatedChatProvider,
  storeValue,
  until,
  useLocalServer,
  writeHostSettings,
} from "./harness.mjs";

let home;
let app;
let page;
let provider;
let working;
let letters;
let folderAnswers;
let saveFolder;
let batchId;

const batchPath = () => path.join(working, "batches", batchId);
const manifest = async () => JSON.parse(await readFile(path.join(batchPath(), "manifest.json"), "utf8"));
const savedPages = async () => {
  // A page being written is a hidden temporary file until it is renamed into place.
  const files = (await readdir(path.join(batchPath(), "transcriptions")).catch(() => [])).filter((file) => !file.startsWith("."));
  return Promise.all(files.map(async (file) => JSON.parse(await readFile(path.join(batchPath(), "transcriptions", file), "utf8"))));
};
const row = () => `.batch-row[data-batch-id="${batchId}"]`;

async function openApp() {
  ({ app, page } = await openWindow(home, { QUILLMARK_TEST_PICK_FOLDER: folderAnswers }));
}

async function openMyTranscriptions() {
  await page.click('button[data-header="batches"]');
  await page.waitForSelector(row(), { timeout: 30_000 });
}

before(async () => {
  provider = await startGatedChatProvider((served) => `Dear Mr Harrington,\nyour letter ${served} came today.`);
  ({ home, working, letters, folderAnswers } = await homeWithLetters(4));
  // First in the queue: a register of three pages, then the four letters.
  await writeFile(path.join(letters, "ledger.pdf"), blankPdf(3));
  saveFolder = path.join(home.root, "Exports");
  await mkdir(saveFolder, { recursive: true });
  await writeHostSettings(home, { saveFolder });
  await openApp();
  await useLocalServer(app, page, provider.baseUrl);
});

after(async () => {
  await app?.close();
  await provider?.close();
});

test("a batch whose app was killed mid-run is offered at the next start and resumes to its end, every page once", async () => {
  provider.hold();
  await queueFolderAndStart(page, folderAnswers, letters, 5);
  await page.waitForSelector(".processing-view", { timeout: 30_000 });
  for (let saved = 1; saved <= 2; saved++) {
    await until(app, async () => provider.waitingCount() === 1, `page ${saved} asked for`);
    provider.release(1);
    batchId ??= await storeValue(page, (s) => s.currentBatch?.id);
    await until(app, async () => (await savedPages()).length === saved, `page ${saved} saved`);
  }
  await until(app, async () => provider.waitingCount() === 1, "the register's third page in flight");

  process.kill(-app.process.pid, "SIGKILL");
  await until(app, async () => app.exited() !== null, "the app gone");
  await app.close();
  provider.open();
  const servedBefore = provider.served();

  await openApp();
  // Offered at once: the task bar holds the batch paused, counting pages as its run did, and
  // My Transcriptions can resume it.
  await page.waitForSelector('.task-bar button[title="Resume"]', { timeout: 30_000 });
  assert.match(await page.$eval(".task-bar-text", (node) => node.innerText.replace(/\s+/g, " ")), / 2 \/ 7 Paused$/);
  await openMyTranscriptions();
  const buttons = await page.$$eval(`${row()} .batch-row-actions button`, (nodes) => nodes.map((node) => node.textContent));
  assert.ok(buttons.includes("Resume"), buttons.join());
  await inBothThemes(page, "interrupted-batch-offered");

  await clickButton(page, "Resume", { within: "batch-row-actions" });
  await until(app, async () => (await manifest()).status === "completed", "the resumed batch finished", 60_000);
  const pages = await savedPages();
  assert.deepEqual(pages.map((record) => record.fileName).sort(), [
    "ledger.pdf (Page 1)",
    "ledger.pdf (Page 2)",
    "ledger.pdf (Page 3)",
    "letter1.png",
    "letter2.png",
    "letter3.png",
    "letter4.png",
  ]);
  assert.equal(provider.served() - servedBefore, 5, "only the five pages the crash left unsaved are sent");
});

test("a past transcription opens from My Transcriptions, is corrected and saved, and its export carries the correction", async () => {
  await page.waitForSelector(".results-screen", { timeout: 30_000 });
  await openMyTranscriptions();
  await page.click(`${row()} .batch-row-name`);
  const text = await page.waitForSelector(".text-pane .text-input", { timeout: 30_000 });
  const first = await storeValue(page, (s) => s.currentFileIndex);
  await text.click();
  await page.keyboard.down("Control");
  await page.keyboard.press("Home");
  await page.keyboard.up("Control");
  for (let i = 0; i < "Dear Mr ".length; i++) await page.keyboard.press("ArrowRight");
  await page.keyboard.press("Delete");
  await page.keyboard.type("X");
  await page.waitForSelector("xpath/.//span[normalize-space(.)='Modified']");
  await inBothThemes(page, "past-transcription-edited");
  // Saved when the page changes, as a user moves on.
  await page.click('button[aria-label="Next page"]');
  await until(app, async () => (await storeValue(page, (s) => s.currentFileIndex)) !== first, "the next page");
  await until(app, async () => (await savedPages()).some((record) => record.transcription.startsWith("Dear Mr Xarrington")), "the correction on disk");

  await openMyTranscriptions();
  await clickButton(page, "Export", { within: "batch-row-actions" });
  await (await page.waitForSelector('.export-format[data-format="txt"]', { timeout: 30_000 })).click();
  await page.waitForSelector(".qm-saved-notice", { timeout: 60_000 });
  const [exported] = await readdir(saveFolder);
  assert.match(await readFile(path.join(saveFolder, exported), "utf8"), /Dear Mr Xarrington/);
});
