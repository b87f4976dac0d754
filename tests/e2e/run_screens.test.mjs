// A transcription run on the real app against a loopback model server that speaks the
// chat-completions protocol of the "local" provider and answers only when the test lets it:
// progress and the task bar, pause and resume, the summary with its exports found in the save
// folder, cancel after the confirmation, a failed run retried from disk, and the window's close
// held while a run processes.

import assert from "node:assert/strict";
import http from "node:http";
import { mkdir, readdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { after, before, test } from "node:test";

import {
  answerQuestions,
  askedQuestions,
  clickButton,
  hostCommand,
  inBothThemes,
  logLines,
  makeHome,
  runCli,
  sleep,
  startApp,
  storeValue,
  textOf,
  until,
  writeHostSettings,
  useLocalServer,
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

// --- a model server that answers one page at a time on request ------------------------------

function startProvider() {
  const waiting = [];
  let served = 0;
  let openGate = false;
  let failing = false;
  const answer = (response) => {
    if (failing) {
      response.writeHead(400, { "content-type": "application/json" });
      response.end(JSON.stringify({ error: { message: "model scribe-1 is not loaded" } }));
      return;
    }
    served += 1;
    const body = {
      id: `chatcmpl-${served}`,
      object: "chat.completion",
      model: "scribe-1",
      choices: [{ index: 0, message: { role: "assistant", content: `Dear Sir,\nletter ${served} reads well.\nYours faithfully` }, finish_reason: "stop" }],
      usage: { prompt_tokens: 900, completion_tokens: 20, total_tokens: 920 },
    };
    response.writeHead(200, { "content-type": "application/json" });
    response.end(JSON.stringify(body));
  };
  const server = http.createServer((request, response) => {
    request.resume();
    request.on("end", () => {
      if (!request.url.endsWith("/chat/completions")) {
        response.writeHead(404).end();
        return;
      }
      if (openGate) answer(response);
      else waiting.push(response);
    });
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => {
      resolve({
        baseUrl: `http://127.0.0.1:${server.address().port}/v1`,
        waitingCount: () => waiting.filter((response) => !response.destroyed).length,
        /** Answers the requests waiting now, up to `count`. */
        release(count = Infinity) {
          let released = 0;
          while (released < count && waiting.length > 0) {
            const response = waiting.shift();
            if (response.destroyed) continue;
            answer(response);
            released += 1;
          }
          return released;
        },
        open() {
          openGate = true;
          this.release();
        },
        hold() {
          openGate = false;
        },
        /** Every request from now on is refused, until `succeed`. */
        fail() {
          failing = true;
          this.open();
        },
        succeed() {
          failing = false;
        },
        close: () => new Promise((done) => server.close(done)),
      });
    });
  });
}

// --- the app --------------------------------------------------------------------------------

before(async () => {
  provider = await startProvider();
  home = await makeHome();
  const working = path.join(home.root, "Quillmark");
  letters = path.join(home.root, "Letters");
  saveFolder = path.join(home.root, "Exports");
  for (const folder of [working, letters, saveFolder]) await mkdir(folder, { recursive: true });
  for (let n = 1; n <= 4; n++) await writeFile(path.join(letters, `letter${n}.png`), letterScan(n));
  await runCli(home, ["folder", "set", working]);
  await writeHostSettings(home, { saveFolder });
  folderAnswers = path.join(home.root, "folder-answers");
  await writeFile(folderAnswers, "");
  questionAnswers = path.join(home.root, "question-answers");
  await writeFile(questionAnswers, "");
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

/** Queues the letters folder through the New screen's folder picker and starts a run with Start. */
async function queueLettersAndStart({ workers = 1 } = {}) {
  await page.waitForSelector(".drop-zone", { timeout: 60_000 });
  await page.evaluate((count) => window.__qmStore.getState().updateSettings({ threadCount: count }), workers);
  await writeFile(folderAnswers, `${letters}\n`);
  await clickButton(page, "Select Folder");
  await page.waitForFunction(() => document.querySelectorAll(".queue-row").length === 4, { timeout: 30_000 });
  await page.waitForSelector('.start-button[data-ready="yes"]', { timeout: 30_000 });
  await page.click(".start-button");
  await page.waitForSelector(".processing-view", { timeout: 30_000 });
}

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
  const counters = await page.$$eval(".counter", (nodes) =>
    nodes.map((node) => `${node.querySelector("dd").textContent} ${node.querySelector("dt").textContent}`),
  );
  assert.deepEqual(counters, ["1 File", "4 Total"]);
  await page.waitForSelector("xpath/.//h2[starts-with(normalize-space(.), 'Live Preview - letter1.png')]");
  await inBothThemes(page, "processing");

  // Pause: the page in flight finishes, no new one starts.
  await until(app, async () => provider.waitingCount() === 1, "the second page request");
  await page.click('.task-bar button[title="Pause"]');
  await until(app, async () => (await storeValue(page, (s) => s.activeTask?.status)) === "paused", "the pause");
  provider.release(1);
  await until(app, async () => (await textOf(page, ".progress-percent")) === "50%", "half done");
  await sleep(1500);
  assert.equal(provider.waitingCount(), 0, "no page starts while paused");
  assert.match(await taskBarText(), /^Batch .* 2 \/ 4 Paused: letter2\.png$/);
  assert.equal(await textOf(page, ".progress-status"), "Paused: letter2.png", "the card says it is paused too");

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
