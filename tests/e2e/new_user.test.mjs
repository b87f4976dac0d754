// A new user's first batch in the real app, against a loopback server that speaks OpenRouter's
// chat-completions protocol and reports a cost for every request: the working folder chosen on
// the first-run screen (and again from the New screen's banner once it was lost), an API key,
// a folder of letters and a PDF, two models picked by typing and keys, the estimate on Start,
// the five-page test run, the estimate it calibrates, the whole batch, and its export on disk.

import assert from "node:assert/strict";
import http from "node:http";
import { mkdir, readFile, readdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { after, before, test } from "node:test";

import {
  blankPdf,
  clickButton,
  hostCommand,
  inBothThemes,
  logLines,
  makeHome,
  screenshot,
  sleep,
  startApp,
  storeValue,
  textOf,
  until,
  writeHostSettings,
} from "./harness.mjs";
import { letterScan } from "./png.mjs";

const COST_PER_REQUEST = 0.002;
const MODELS = ["openai/gpt-4.1-mini", "qwen/qwen2.5-vl-72b-instruct"];

let home;
let app;
let page;
let provider;
let workingFolder;
let letters;
let ledger;
let saveFolder;
let folderAnswers;
let fileAnswers;
let questionAnswers;

// --- a provider that answers when the test lets it ------------------------------------------

function startProvider() {
  const waiting = [];
  const models = [];
  let gateOpen = true;
  const answer = ({ response, model }) => {
    models.push(model);
    response.writeHead(200, { "content-type": "application/json" });
    response.end(
      JSON.stringify({
        id: `gen-${models.length}`,
        model,
        choices: [{ index: 0, message: { role: "assistant", content: `Page read by ${model}.\nSigned, the vicar` }, finish_reason: "stop" }],
        usage: { prompt_tokens: 1200, completion_tokens: 30, total_tokens: 1230, cost: COST_PER_REQUEST },
      }),
    );
  };
  const server = http.createServer((request, response) => {
    let body = "";
    request.on("data", (chunk) => (body += chunk));
    request.on("end", () => {
      // The model list check at start finds no maintained list here, so the built-in one serves.
      if (request.method !== "POST" || request.url !== "/api/v1/chat/completions") {
        response.writeHead(404).end();
        return;
      }
      const call = { response, model: JSON.parse(body).model };
      if (gateOpen) answer(call);
      else waiting.push(call);
    });
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => {
      resolve({
        address: `http://127.0.0.1:${server.address().port}`,
        models,
        hold() {
          gateOpen = false;
        },
        open() {
          gateOpen = true;
          for (const call of waiting.splice(0)) answer(call);
        },
        close: () => new Promise((done) => server.close(done)),
      });
    });
  });
}

// --- fixtures and helpers -------------------------------------------------------------------

const startBadge = () => page.$eval(".start-button .start-badge", (node) => node.textContent).catch(() => null);
const startTitle = () => page.$eval(".start-button", (node) => node.title);
const shownView = () => page.$eval("[data-view-shown]", (node) => node.dataset.viewShown).catch(() => null);

/** Picks a model in the run bar's picker: typed, then highlighted with the arrow keys and taken with Enter. */
async function pickModel(name, typed) {
  const field = await page.waitForSelector('.run-bar input[aria-label="Models"]');
  await field.click();
  await field.type(typed);
  await page.waitForFunction((wanted) => [...document.querySelectorAll(".model-rows .model-name")].some((n) => n.textContent === wanted), {}, name);
  const position = await page.$$eval(".model-rows .model-name", (nodes, wanted) => nodes.findIndex((n) => n.textContent === wanted), name);
  for (let i = 0; i <= position; i++) await page.keyboard.press("ArrowDown");
  await page.keyboard.press("Enter");
  await page.keyboard.press("Escape");
}

// --- the app --------------------------------------------------------------------------------

before(async () => {
  provider = await startProvider();
  home = await makeHome();
  workingFolder = path.join(home.root, "Documents", "Quillmark");
  letters = path.join(home.root, "Vestry letters");
  ledger = path.join(home.root, "Ledger", "ledger.pdf");
  saveFolder = path.join(home.root, "Exports");
  for (const folder of [workingFolder, letters, path.dirname(ledger), saveFolder]) await mkdir(folder, { recursive: true });
  for (let n = 1; n <= 3; n++) await writeFile(path.join(letters, `letter${n}.png`), letterScan(n));
  await writeFile(ledger, blankPdf(4));
  await writeHostSettings(home, { saveFolder });
  folderAnswers = path.join(home.root, "folder-answers");
  fileAnswers = path.join(home.root, "file-answers");
  questionAnswers = path.join(home.root, "question-answers");
  for (const answers of [folderAnswers, fileAnswers, questionAnswers]) await writeFile(answers, "");
  app = await startApp({
    home,
    env: {
      QUILLMARK_ENDPOINT_OPENROUTER: provider.address,
      QUILLMARK_ENDPOINT_CONFIG: provider.address,
      QUILLMARK_TEST_PICK_FOLDER: folderAnswers,
      QUILLMARK_TEST_PICK_FILES: fileAnswers,
      QUILLMARK_TEST_CONFIRM: questionAnswers,
      QUILLMARK_TEST_HOOKS: "1",
    },
  });
  page = await app.page();
});

after(async () => {
  // The keyring outlives this app: every end-to-end test of a run shares it, and the others
  // expect to start without a key.
  if (page) await hostCommand(page, "credential_delete", { account: "apiKey.openrouter" }).catch(() => {});
  await app?.close();
  await provider?.close();
});

// --- the journey ----------------------------------------------------------------------------

test("a working folder chosen on the first-run screen, and again from the banner once it is lost", async () => {
  assert.equal(await textOf(page, "h1"), "Choose a Working Folder");
  await writeFile(folderAnswers, `${workingFolder}\n`);
  await clickButton(page, "Choose a Working Folder");
  await page.waitForSelector(".run-bar", { timeout: 30_000 });
  assert.equal(await page.$(".folder-banner"), null, "a chosen folder shows no banner");
  assert.equal(await textOf(page, ".queue-empty"), "No files in queueDrop files above or click to browse");
  assert.equal(await startTitle(), "Add files to start transcription");
  assert.equal(await startBadge(), null, "an empty queue has no badge");

  // Disconnected in Settings after start: the New screen asks for it, not the first-run screen.
  await page.click('.header-button[data-header="settings"]');
  await (await page.waitForSelector('[role="tab"][data-tab="storage"]', { timeout: 30_000 })).click();
  await writeFile(questionAnswers, "yes\n");
  await clickButton(page, "Disconnect");
  await until(app, async () => (await logLines(page)).includes("info: Working directory disconnected"), "the disconnect");
  await page.click(".settings-back");
  await page.waitForSelector(".folder-banner");
  assert.match(await textOf(page, ".folder-banner"), /^Working Directory Not SetSelect a folder to save your transcriptions/);
  assert.equal(await textOf(page, ".api-key-card h2"), "Set up your API key to start transcribing");
  await inBothThemes(page, "new-screen-empty");
  await page.$eval(".queue-panel", (panel) => panel.scrollIntoView({ block: "end" }));
  await sleep(400); // colours ease back from the dark theme
  await screenshot(page, "new-screen-empty-queue-light");

  await writeFile(folderAnswers, `${workingFolder}\n`);
  await clickButton(page, "Select Folder", { within: "folder-banner" });
  await page.waitForSelector(".folder-banner", { hidden: true, timeout: 30_000 });
  assert.ok((await logLines(page)).includes("success: Working directory set to Quillmark"));
});

test("an API key, a folder of letters and a PDF, and two models give a page count and an estimate", async () => {
  await clickButton(page, "Open Settings", { within: "api-key-card" });
  const keyField = await page.waitForSelector('input[aria-label="OpenRouter API key"]', { timeout: 30_000 });
  await keyField.type("sk-or-test-key");
  await page.click(".settings-back");
  await page.waitForSelector(".run-bar", { timeout: 30_000 });
  assert.equal(await page.$(".api-key-card"), null, "a provider with a key needs no card");
  await until(
    app,
    async () => (await hostCommand(page, "credential_get_many", { accounts: ["apiKey.openrouter"] }))["apiKey.openrouter"] === "sk-or-test-key",
    "the key in the credential store",
  );

  await writeFile(folderAnswers, `${letters}\n`);
  await clickButton(page, "Select Folder", { within: "drop-zone" });
  await page.waitForFunction(() => document.querySelectorAll(".queue-row").length === 3, { timeout: 30_000 });
  await writeFile(fileAnswers, `${ledger}\n`);
  await clickButton(page, "Select Files");
  await page.waitForFunction(() => document.querySelectorAll(".queue-row").length === 4, { timeout: 30_000 });
  await until(app, async () => (await startBadge())?.startsWith("7 pages"), "the PDF's pages counted");
  assert.equal(await textOf(page, ".queue-badge"), "4 files");
  assert.match(await textOf(page, '.queue-row[data-file="ledger.pdf"] .queue-meta'), /^\d+(\.\d)? (B|KB) • 4 pages$/);
  assert.equal(await textOf(page, ".prepare-hint"), "Automatically crop and optimize");

  await pickModel(MODELS[0], "gpt-4.1-mini");
  await pickModel(MODELS[1], "qwen2.5-vl-72b");
  assert.deepEqual(await storeValue(page, (state) => state.settings.selectedModels), MODELS);
  // The catalogue's cost per page of each model (0.00168 + 0.0009) for 7 pages.
  await until(app, async () => (await startBadge()) === "7 pages × 2 models · ~$0.02", "the catalogue estimate");
  assert.match(await startTitle(), /^Start transcribing your documents\. Approximate: each model's benchmark cost per page × 7 pages\./);
  await page.evaluate(() => document.activeElement?.blur());
  await page.$eval(".run-bar", (bar) => bar.scrollIntoView({ block: "start" }));
  await inBothThemes(page, "new-screen-queue");
  // The picker open on the provider's list, the chosen models first.
  await page.click('.run-bar input[aria-label="Models"]');
  await page.waitForSelector(".model-rows .model-name");
  await inBothThemes(page, "model-picker-open");
  await page.keyboard.press("Escape");
});

test("Test 5 pages runs the first five pages and calibrates the estimate with their real cost", async () => {
  provider.hold();
  await clickButton(page, "Test 5 pages");
  await page.waitForSelector(".processing-view", { timeout: 30_000 });
  provider.open();
  await page.waitForSelector(".results-screen", { timeout: 120_000 });
  const lines = await logLines(page);
  assert.equal(lines[0], "info: Test run: transcribing the first 5 pages now");
  assert.ok(lines.some((line) => /^info: Test run cost \$0\.0040 per page\./.test(line)), lines.join("\n"));
  // Five pages, each read by both models.
  assert.equal(provider.models.filter((model) => model === MODELS[0]).length, 5);
  assert.equal(provider.models.filter((model) => model === MODELS[1]).length, 5);

  await page.click('.header-button[data-header="new"]');
  await page.waitForSelector(".run-bar", { timeout: 30_000 });
  assert.equal(await page.$$eval(".queue-row", (rows) => rows.length), 4, "the queue is still there");
  // 0.004 a page for 7 pages.
  await until(app, async () => (await startBadge()) === "7 pages × 2 models · ~$0.03", "the calibrated estimate");
  assert.equal(await startTitle(), "Start transcribing your documents. Based on your test run's real cost per page.");
});

test("Start sends the whole batch, and its export lands in the save folder", async () => {
  provider.models.length = 0;
  provider.hold();
  await page.click(".start-button");
  await page.waitForSelector(".processing-view", { timeout: 30_000 });
  assert.equal((await logLines(page))[0], "info: Starting transcription of 4 file(s)");
  provider.open();
  await page.waitForSelector(".results-screen", { timeout: 120_000 });
  assert.equal(await textOf(page, ".results-head h1"), "Transcription Complete");
  assert.equal(provider.models.length, 14, "seven pages, each read by both models");

  const batchId = await storeValue(page, (state) => state.currentBatch.id);
  const pages = await readdir(path.join(workingFolder, "batches", batchId, "transcriptions"));
  assert.equal(pages.length, 7, "every page's record is on disk");

  await page.click('.export-format[data-format="txt"]');
  await page.waitForSelector(".qm-saved-notice", { timeout: 60_000 });
  const [exported] = await readdir(saveFolder);
  assert.match(exported, /\.txt$/);
  const text = await readFile(path.join(saveFolder, exported), "utf8");
  for (const name of ["letter1.png", "letter2.png", "letter3.png"]) assert.ok(text.includes(name), `${name} in the export`);
  assert.equal(text.split(`Page read by ${MODELS[0]}.`).length - 1, 7, "every page's primary transcription");
  assert.equal(await shownView(), "results");
});

test("a batch-capable provider shows the mode switch with its half-price batch choice; without its key Start says why", async () => {
  await page.click('.header-button[data-header="new"]');
  await page.waitForSelector(".run-bar", { timeout: 30_000 });
  await page.select(".run-provider", "anthropic");
  await page.waitForSelector(".mode-switch");
  const batch = await page.$eval('.mode-switch button[aria-pressed="false"]', (button) => ({
    text: button.textContent,
    closed: button.getAttribute("aria-disabled"),
    title: button.title,
  }));
  assert.deepEqual(batch, {
    text: "Batch · ½ price",
    closed: null,
    title:
      "Send every page to Anthropic as one batch job at about half the price. Results usually arrive within an hour (24 hours at most) and are saved while Quillmark is open.",
  });
  assert.equal(await storeValue(page, (state) => state.settings.runMode ?? "live"), "live", "Now stays chosen");
  assert.deepEqual(await storeValue(page, (state) => state.settings.selectedModels), [], "another provider starts without models");
  assert.equal(await startTitle(), "Set up your API key in Settings first");
  assert.deepEqual(await page.$$eval(".readiness-warnings li", (items) => items.map((item) => item.textContent)), [
    "Please configure your API key in Settings to start processing",
  ]);
  await page.evaluate(() => document.activeElement?.blur());
  await page.$eval(".run-bar", (bar) => bar.scrollIntoView({ block: "start" }));
  await screenshot(page, "new-screen-anthropic-light");

  await page.select(".run-provider", "openrouter");
  await page.waitForSelector(".mode-switch", { hidden: true });
});
