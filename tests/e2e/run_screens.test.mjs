// A transcription run on the real app against a loopback model server that speaks the
// chat-completions protocol of the "local" provider and answers only when the test lets it:
// progress and the task bar, pause and resume, the summary with its exports found in the save
// folder, cancel after the confirmation, a failed run retried from disk, and the window's close
// held while a run processes.

import assert from "node:assert/strict";
import { mkdir, readdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { after, before, test } from "node:test";

import {
  answerQuestions,
  askedQuestions,
  blankPdf,
  clickButton,
  homeWithLetters,
  hostCommand,
  inBothThemes,
  logLines,
  queueFolderAndStart,
  sleep,
  startApp,
  startGatedChatProvider,
  storeValue,
  textOf,
  until,
  useLocalServer,
  writeHostSettings,
} from "./harness.mjs";
import { letterScan } from "./png.mjs";

let home;
let app;
let page;
let provider;
let saveFolder;
let letters;
let folderAnswers;
let questionAnswers;

// --- the app --------------------------------------------------------------------------------

before(async () => {
  provider = await startGatedChatProvider();
  ({ home, letters, folderAnswers, questionAnswers } = await homeWithLetters(4));
  saveFolder = path.join(home.root, "Exports");
  await mkdir(saveFolder, { recursive: true });
  await writeHostSettings(home, { saveFolder });
  app = await startApp({
    home,
    env: { QUILLMARK_TEST_PICK_FOLDER: folderAnswers, QUILLMARK_TEST_CONFIRM: questionAnswers, QUILLMARK_TEST_HOOKS: "1" },
  });
  page = await app.page();
  await useLocalServer(app, page, provider.baseUrl);
});

after(async () => {
  await app?.close();
  await provider?.close();
});

// --- helpers --------------------------------------------------------------------------------

const summary = () => page.$$eval(".results-summary span", (spans) => spans.map((span) => span.textContent));
const taskBarText = () => page.$eval(".task-bar-text", (node) => node.innerText.replace(/\s+/g, " ").trim()).catch(() => null);

/** Queues a folder (the letters unless told) through the New screen's folder picker and starts a run with `start`. */
async function queueLettersAndStart({ workers = 1, folder = letters, rows = 4, start } = {}) {
  await page.waitForSelector(".drop-zone", { timeout: 60_000 });
  await page.evaluate((count) => window.__qmStore.getState().updateSettings({ threadCount: count }), workers);
  await queueFolderAndStart(page, folderAnswers, folder, rows, start);
  // A run the provider answers at once can reach its summary before the view is looked for.
  await page.waitForSelector(".processing-view, .results-screen", { timeout: 30_000 });
}

const counters = () =>
  page.$$eval(".counter", (nodes) => nodes.map((node) => `${node.querySelector("dd").textContent} ${node.querySelector("dt").textContent}`));
const statusLine = () => page.$eval(".progress-status", (node) => node.textContent).catch(() => null);

/** From now on, every total the processing view is given, in order (read with `totalsSeen`). */
async function watchTotals() {
  await page.evaluate(() => {
    window.__totalsSeen = [];
    window.__qmStore.subscribe((state) => {
      const total = state.processingStats?.total;
      if (total !== undefined && window.__totalsSeen.at(-1) !== total) window.__totalsSeen.push(total);
    });
  });
}
const totalsSeen = () => page.evaluate(() => window.__totalsSeen);

// --- journeys -------------------------------------------------------------------------------

test("a run shows its progress in the view and the task bar, pauses and resumes, and ends on the summary", async () => {
  provider.hold();
  await queueLettersAndStart();
  await until(app, async () => provider.waitingCount() === 1, "the first page request");
  await until(app, async () => (await taskBarText())?.includes("letter1.png"), "the task bar");
  assert.match(await taskBarText(), /0 \/ 4 Processing: letter1\.png$/);
  assert.equal(await textOf(page, ".progress-percent"), "0%");

  provider.release(1);
  await until(app, async () => (await textOf(page, ".progress-percent")) === "25%", "a quarter done");
  assert.match(await taskBarText(), /1 \/ 4/);
  assert.deepEqual(await counters(), ["1 File", "4 Total"]);
  await page.waitForSelector("xpath/.//h2[starts-with(normalize-space(.), 'Live Preview - letter1.png')]");
  await inBothThemes(page, "processing");

  // Pause: the page in flight finishes, no new one starts.
  await until(app, async () => provider.waitingCount() === 1, "the second page request");
  await page.click('.task-bar button[title="Pause"]');
  await until(app, async () => (await storeValue(page, (s) => s.activeTask?.status)) === "paused", "the pause");
  await until(app, async () => (await statusLine()) === "Paused: letter2.png", "the card saying it is paused too");
  assert.match(await taskBarText(), /^Batch .* 1 \/ 4 Paused: letter2\.png$/);
  provider.release(1);
  await until(app, async () => (await textOf(page, ".progress-percent")) === "50%", "half done");
  await sleep(1500);
  assert.equal(provider.waitingCount(), 0, "no page starts while paused");
  // The page that was in flight is done: nothing is held at a page any more, the run is paused.
  assert.match(await taskBarText(), /^Batch .* 2 \/ 4 Paused$/);
  assert.equal(await statusLine(), "Paused");
  await inBothThemes(page, "processing-paused");

  await page.click('.task-bar button[title="Resume"]');
  provider.open();
  await page.waitForSelector(".results-screen", { timeout: 60_000 });
  assert.equal(await page.$(".task-bar"), null, "the task bar leaves with the run");
  assert.equal(await textOf(page, ".results-head h1"), "Transcription Complete");
  assert.equal((await summary())[0], "4 transcribed");
  assert.equal(await textOf(page, ".transcription-preview h2"), "Transcription Preview");
  assert.ok((await logLines(page)).includes("info: Processing paused"));
});

test("the summary renames the batch, and every export lands in the save folder with its notice", async () => {
  // A batch with its default name opens the name field at once, labelled, without taking the focus.
  const field = await page.waitForSelector('.batch-name input[aria-label="Batch name"]');
  assert.equal(await textOf(page, ".batch-name label"), "Saved as:");
  assert.equal(await field.evaluate((input) => document.activeElement === input), false, "the screen does not open typing into the name");
  await inBothThemes(page, "results-name-open");
  await field.click({ clickCount: 3 });
  await field.type("Parish letters");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => document.querySelector(".batch-name strong")?.textContent === "Parish letters");
  assert.ok((await logLines(page)).includes('success: Renamed to "Parish letters"'));
  await inBothThemes(page, "results");

  const expected = {
    "pdf-with-images": /^Parish letters - \d{4}-\d\d-\d\d_\d\d-\d\d\.pdf$/,
    "txt-zip": /^Parish letters - \d{4}-\d\d-\d\d_\d\d-\d\d\.zip$/,
    csv: /^Parish letters - \d{4}-\d\d-\d\d_\d\d-\d\d\.csv$/,
    pdf: /^Parish letters - \d{4}-\d\d-\d\d_\d\d-\d\d( \(\d+\))?\.pdf$/,
    txt: /^Parish letters - \d{4}-\d\d-\d\d_\d\d-\d\d\.txt$/,
    "page-xml": /^Parish letters - \d{4}-\d\d-\d\d_\d\d-\d\d - PAGE XML\.zip$/,
  };
  for (const [format, name] of Object.entries(expected)) {
    const before = new Set(await readdir(saveFolder));
    await page.click(`.export-format[data-format="${format}"]`);
    await page.waitForFunction(
      (wanted) => [...document.querySelectorAll(".qm-saved-notice")].some((node) => new RegExp(wanted).test(node.textContent)),
      { timeout: 60_000 },
      `^Saved \u201c${name.source.slice(1, -1)}\u201d to `,
    );
    await page.waitForFunction(() => [...document.querySelectorAll(".export-format")].every((button) => !button.disabled));
    const added = (await readdir(saveFolder)).filter((file) => !before.has(file));
    assert.equal(added.length, 1, `${format} saved one file: ${added}`);
    assert.match(added[0], name);
  }
  assert.equal(await page.$(".export-message"), null, "every page's image was found for PAGE XML");
});

test("a run of a PDF and letters counts pages throughout and names the page in flight; its test run agrees with itself", async () => {
  // Documents sorted by name: the PDF's four pages, then two letters.
  const registers = path.join(home.root, "Registers");
  await mkdir(registers, { recursive: true });
  await writeFile(path.join(registers, "a-register.pdf"), blankPdf(4));
  for (const n of [1, 2]) await writeFile(path.join(registers, `letter${n}.png`), letterScan(n));
  await clickButton(page, "Start New Batch");
  provider.hold();
  await page.waitForSelector(".drop-zone", { timeout: 60_000 });
  await watchTotals();
  await queueLettersAndStart({ folder: registers, rows: 3, workers: 2 });
  await until(app, async () => provider.waitingCount() === 2, "two pages in flight");
  await until(app, async () => (await counters()).join() === "0 Files,6 Total", "the counters");
  // The latest page started of those in flight, in the same words in the card and the task bar.
  await until(app, async () => /^Processing: a-register\.pdf \(Page [12]\)$/.test(await statusLine()), "the status line");
  const line = await statusLine();
  assert.ok((await taskBarText()).endsWith(` 0 / 6 ${line}`), await taskBarText());

  provider.release(1);
  await until(app, async () => (await statusLine()) === "Processing: a-register.pdf (Page 3)", "the next page in flight");
  await page.waitForSelector("xpath/.//h2[starts-with(normalize-space(.), 'Live Preview - a-register.pdf (Page ')]");
  await inBothThemes(page, "processing-pages");
  provider.open();
  await page.waitForSelector(".results-screen", { timeout: 60_000 });
  assert.deepEqual(await totalsSeen(), [6], "pages from the first moment, never the 3 documents");
  assert.equal((await summary())[0], "6 transcribed");
  assert.ok((await logLines(page)).includes("success: Completed processing 3 items (0 failed)"));

  // The test run: the PDF's four pages and the first letter, whole documents in its batch.
  await clickButton(page, "Start New Batch");
  await page.waitForSelector(".drop-zone", { timeout: 60_000 });
  await watchTotals();
  // Clicked once the pages are counted: the run bar's buttons move while the estimate arrives.
  const testRun = async () => {
    await page.waitForSelector('.queue-summary[data-counting="no"]', { timeout: 30_000 });
    await sleep(300);
    await clickButton(page, "Test 5 pages");
  };
  await queueLettersAndStart({ folder: registers, rows: 3, workers: 2, start: testRun });
  await page.waitForSelector(".results-screen", { timeout: 60_000 });
  assert.deepEqual(await totalsSeen(), [5], (await logLines(page)).join("\n"));
  const told = await summary();
  assert.equal(told[0], "5 transcribed");
  assert.ok(!told.some((part) => /failed/.test(part)), told.join(" | "));
  assert.notEqual(told.find((part) => /^\d+s$/.test(part)), "0s", "a run that took a moment does not last 0s");
  assert.ok((await logLines(page)).includes("success: Completed processing 2 items (0 failed)"));
});

test("cancel asks first; a declined question changes nothing, an accepted one keeps the finished page", async () => {
  await clickButton(page, "Start New Batch");
  await page.waitForSelector(".drop-zone");
  assert.deepEqual(await logLines(page), [], "a new batch starts with an empty log");
  provider.hold();
  await queueLettersAndStart();
  await until(app, async () => provider.waitingCount() === 1, "the first page request");
  provider.release(1);
  await until(app, async () => (await textOf(page, ".progress-percent")) === "25%", "one page done");
  await until(app, async () => provider.waitingCount() === 1, "the second page request");

  await answerQuestions(questionAnswers, [false, true]);
  await clickButton(page, "Cancel Processing");
  await sleep(800);
  assert.equal(await storeValue(page, (s) => s.cancelProcessing), false, "declining keeps the run going");
  assert.equal(provider.waitingCount(), 1);

  await page.click('.task-bar button[title="Cancel"]');
  await page.waitForSelector(".results-screen", { timeout: 60_000 });
  assert.deepEqual(await askedQuestions(questionAnswers), [
    "Are you sure you want to cancel processing? Completed transcriptions will be saved.",
    "Are you sure you want to cancel processing? Completed transcriptions will be saved.",
  ]);
  assert.equal((await summary())[0], "1 transcribed");
  const lines = await logLines(page);
  assert.ok(lines.some((line) => line.endsWith(": Processing cancelled. 1 completed transcriptions saved to batch.")), lines.join("\n"));
});

test("a run whose every page fails offers Retry failed, which resumes the batch from disk", async () => {
  await clickButton(page, "Start New Batch");
  provider.fail();
  await queueLettersAndStart({ workers: 4 });
  await page.waitForSelector(".results-screen", { timeout: 120_000 });
  assert.equal(await textOf(page, ".results-head h1"), "Transcription Failed");
  assert.deepEqual((await summary()).slice(0, 2), ["0 transcribed", "4 failed"]);
  const firstError = await storeValue(page, (s) => s.currentBatch.files.find((file) => file.status === "error").error);
  assert.equal(await textOf(page, ".results-error"), firstError.replace(/^Error: /, ""));
  assert.match(firstError, /not loaded/);
  assert.equal(await page.$(".export-block"), null, "a failed run offers no export");
  assert.equal(await page.$("xpath/.//button[normalize-space(.)='Edit Transcriptions']"), null);
  await inBothThemes(page, "results-failed");

  // Held until the processing view shows: pages prepared ahead can otherwise finish before it draws.
  provider.succeed();
  provider.hold();
  await clickButton(page, "Retry failed");
  await page.waitForSelector(".processing-view", { timeout: 30_000 });
  provider.open();
  await page.waitForSelector(".results-screen", { timeout: 120_000 });
  assert.equal(await textOf(page, ".results-head h1"), "Transcription Complete");
  assert.equal((await summary())[0], "4 transcribed");
});

test("closing the window while a run processes is held; a paused run no longer holds it", async () => {
  await clickButton(page, "Start New Batch");
  provider.hold();
  await queueLettersAndStart();
  await until(app, async () => provider.waitingCount() === 1, "a page request");

  const held = () =>
    page.evaluate(() => {
      const event = new Event("beforeunload", { cancelable: true });
      window.dispatchEvent(event);
      return event.defaultPrevented;
    });
  assert.equal(await held(), true, "processing holds the close");
  // Window > Close (and Ctrl+W) asks the question too; declining keeps the window and the run.
  await answerQuestions(questionAnswers, [false]);
  await hostCommand(page, "menu_shortcut", { id: "close-window" });
  await until(app, async () => (await askedQuestions(questionAnswers)).length === 1, "the question before closing");
  assert.deepEqual(await askedQuestions(questionAnswers), [
    "You have an active transcription in progress. If you close this tab, processing will stop. Are you sure you want to leave?",
  ]);
  await sleep(500);
  assert.equal((await hostCommand(page, "test_describe_windows")).length, 1, "the window stays open");

  await page.click('.task-bar button[title="Pause"]');
  await until(app, async () => (await storeValue(page, (s) => s.activeTask?.status)) === "paused", "the pause");
  assert.equal(await held(), false, "a paused task does not hold the close");
  provider.open();
});
