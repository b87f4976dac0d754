// The settings view as a new user meets it: opened from the header, an OpenAI key pasted while
// OpenRouter transcribes (the key reaches the credential store, the transcribing provider
// stays), a primary model chosen in the single-model picker, custom parameters added and one
// renamed onto a taken name, and the provider's reset, declined and then accepted; the local
// server's test and presets, and a manual check of the model list, both through the host against
// loopback servers; every tab; and settings that quillmark-cli changes while the window is open.

import assert from "node:assert/strict";
import http from "node:http";
import { mkdir, writeFile } from "node:fs/promises";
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
  until,
} from "./harness.mjs";

const OPENAI_KEY = "sk-test-openai-5f2c9e";

let app;
let home;
let working;
let page;
let questionAnswers;
/** Everything the page wrote to its console, which must never hold a key. */
const consoleLines = [];
let servers;

/** A loopback server for the local model server and the model list; `asked` keeps the paths. */
function startServers() {
  const state = { asked: [], modelsVersion: 7 };
  const server = http.createServer((request, response) => {
    state.asked.push(request.url);
    const reply = (body) => {
      response.writeHead(200, { "content-type": "application/json" });
      response.end(JSON.stringify(body));
    };
    if (request.url === "/quillmark/latest.json") return reply({ version: "2000.1.1", date: "2000-01-01", notes: "" });
    if (request.url === "/v1/models") return reply({ object: "list", data: [{ id: "llava:7b" }, { id: "minicpm-v" }] });
    if (request.url.startsWith("/models.json")) {
      const entry = (name) => ({ name, provider: "openai", status: "success", score: 95, cost_per_image: 0.007, input_cost: 1, output_cost: 5 });
      return reply({ version: state.modelsVersion, models: [entry("gpt-6.1-terra"), entry("gpt-5.4")] });
    }
    response.writeHead(404).end();
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => {
      state.base = `http://127.0.0.1:${server.address().port}`;
      state.close = () => new Promise((done) => server.close(done));
      resolve(state);
    });
  });
}

before(async () => {
  servers = await startServers();
  home = await makeHome();
  working = path.join(home.root, "Quillmark");
  await mkdir(working, { recursive: true });
  await runCli(home, ["folder", "set", working]);
  questionAnswers = path.join(home.root, "question-answers");
  await writeFile(questionAnswers, "");
  app = await startApp({
    home,
    env: { QUILLMARK_TEST_CONFIRM: questionAnswers, QUILLMARK_TEST_HOOKS: "1", QUILLMARK_ENDPOINT_CONFIG: servers.base, QUILLMARK_ENDPOINT_UPDATES: servers.base },
  });
  page = await app.page();
  page.on("console", (message) => consoleLines.push(message.text()));
  await page.waitForFunction(() => Boolean(window.__qmStore), { timeout: 60_000 });
});

after(async () => {
  // The keyring is shared by every test of the run: a key left by a failed step must not stay.
  if (page) await hostCommand(page, "credential_delete", { account: "apiKey.openai" }).catch(() => {});
  await app?.close();
  await servers?.close();
});

const storedKeys = () => hostCommand(page, "credential_get_many", { accounts: ["apiKey.openai"] });

async function providerButtons() {
  return page.$$eval(".provider-button", (buttons) =>
    buttons.map((button) => ({
      id: button.dataset.provider,
      edited: button.classList.contains("is-edited"),
      checked: button.querySelector(".provider-check") !== null,
      title: button.title,
    })),
  );
}

test("a key pasted for another provider reaches the credential store and leaves the transcribing provider alone", async () => {
  await page.waitForSelector('[data-header="settings"]', { timeout: 60_000 });
  await page.click('[data-header="settings"]');
  await page.waitForSelector(".settings-view .settings-provider-row", { timeout: 30_000 });
  const opened = await providerButtons();
  assert.deepEqual(opened.find((button) => button.id === "openrouter"), {
    id: "openrouter",
    edited: true,
    checked: true,
    title: "OpenRouter — currently used for transcription",
  });

  await page.click('.provider-button[data-provider="openai"]');
  const keyField = await page.waitForSelector('input[aria-label="OpenAI API key"]');
  assert.equal(await keyField.evaluate((input) => input.placeholder), "Enter your API key...");
  assert.equal(await keyField.evaluate((input) => input.type), "password");
  await keyField.type(OPENAI_KEY);

  await until(app, async () => (await storedKeys())["apiKey.openai"] === OPENAI_KEY, "the key in the credential store");
  assert.equal(await storeValue(page, (s) => s.settings.selectedProvider), "openrouter");
  const buttons = await providerButtons();
  assert.deepEqual(
    buttons.map(({ id, edited, checked }) => `${id}${edited ? " edited" : ""}${checked ? " checked" : ""}`),
    ["openrouter checked", "google", "openai edited", "anthropic", "local"],
  );
  assert.equal(buttons.find((button) => button.id === "openai").title, "Edit OpenAI settings");
  const saved = await hostCommand(page, "settings_load");
  assert.ok(saved.text && !saved.text.includes(OPENAI_KEY), "the stored settings text never holds the key");
});

test("a primary model is chosen in the single-model picker", async () => {
  const picker = await page.waitForSelector(".settings-provider-panel .model-picker .model-input");
  await picker.click();
  await picker.type("gpt-5.4");
  const row = await page.waitForSelector('.model-option[data-model="gpt-5.4"]', { timeout: 30_000 });
  await row.click();
  await until(app, async () => (await storeValue(page, (s) => s.settings.providers.openai.primaryModel.model)) === "gpt-5.4", "the chosen model");
  assert.equal(await picker.evaluate((input) => input.value), "gpt-5.4");
  await page.mouse.move(0, 0);
  await inBothThemes(page, "settings-models");
});

test("custom parameters get free names, and a rename onto a taken name is refused with a message", async () => {
  const parameters = () => storeValue(page, (s) => s.settings.providers.openai.primaryModel.customParameters ?? {});
  await clickButton(page, "+ Add Parameter");
  await clickButton(page, "+ Add Parameter");
  await until(app, async () => Object.keys(await parameters()).length === 2, "two parameters");
  await page.type('input[aria-label="Value of param_1"]', "0.5");
  await until(app, async () => (await parameters()).param_1 === 0.5, "the value stored as a number");

  // Typed a letter at a time, "param_" is free on the way; "param_1" is not, and leaving the
  // field undoes the whole rename.
  const names = await page.$$('input[aria-label="Parameter name"]');
  await names[1].click({ clickCount: 3 });
  await names[1].type("param_1");
  const message = await page.waitForSelector(".settings-param-message");
  const refusal = 'There is already a parameter named "param_1".';
  assert.equal(await message.evaluate((node) => node.textContent), refusal);
  await page.click('input[aria-label="Value of param_1"]');
  await until(app, async () => (await names[1].evaluate((input) => input.value)) === "param_2", "the name back");
  await sleep(300);
  assert.deepEqual(await parameters(), { param_1: 0.5, param_2: "" });
  const stored = await hostCommand(page, "settings_load");
  assert.deepEqual(stored.state.settings.providers.openai.primaryModel.customParameters, { param_1: 0.5, param_2: "" });
  assert.equal(await page.$eval(".settings-param-message", (node) => node.textContent), refusal);
  await page.mouse.move(0, 0);
  await page.$eval(".settings-params", (node) => node.scrollIntoView({ block: "center" }));
  await inBothThemes(page, "settings-parameters");

  await names[1].click({ clickCount: 3 });
  await names[1].type("seed");
  await until(app, async () => JSON.stringify(await parameters()) === JSON.stringify({ param_1: 0.5, seed: "" }), "the rename");
});

test("resetting the provider asks first: declined keeps everything, accepted removes the key", async () => {
  await answerQuestions(questionAnswers, [false]);
  await clickButton(page, "Reset OpenAI to Defaults");
  await until(app, async () => (await askedQuestions(questionAnswers)).length === 1, "the question");
  assert.deepEqual(await askedQuestions(questionAnswers), ["Reset OpenAI settings to defaults?"]);
  await sleep(500);
  assert.equal(await storeValue(page, (s) => s.settings.providers.openai.primaryModel.model), "gpt-5.4");
  assert.equal((await storedKeys())["apiKey.openai"], OPENAI_KEY);

  await answerQuestions(questionAnswers, [true]);
  await clickButton(page, "Reset OpenAI to Defaults");
  await until(app, async () => (await storedKeys())["apiKey.openai"] === undefined, "the key leaving the credential store");
  const openai = await storeValue(page, (s) => s.settings.providers.openai);
  assert.equal(openai.apiKey, "");
  assert.equal(openai.primaryModel.model, "gpt-6.1-terra");
  assert.equal(openai.primaryModel.customParameters, undefined, "the default record has no custom parameters");
  assert.equal(await page.$eval('input[aria-label="OpenAI API key"]', (input) => input.value), "");
  // Typed, stored and deleted, the key was never written out: not by the app, not by the page.
  for (const written of [app.output(), ...consoleLines]) assert.ok(!written.includes(OPENAI_KEY.slice(0, 8)), "a key in the output");
});

test("the local server's Test asks its model list through the host and says how many models it has", async () => {
  await page.click('.provider-button[data-provider="local"]');
  const address = await page.waitForSelector('input[aria-label="Server URL"]');
  await address.click({ clickCount: 3 });
  await address.type(`${servers.base}/v1/`);
  await clickButton(page, "Test");
  const result = await page.waitForSelector(".settings-result", { timeout: 30_000 });
  assert.equal((await result.evaluate((node) => node.textContent)).trim(), "✓ Connected! 2 model(s) available");
  assert.ok(servers.asked.includes("/v1/models"));
  assert.equal(await storeValue(page, (s) => s.settings.providers.local.baseUrl), `${servers.base}/v1/`);

  await page.click(`xpath/.//button[h3[normalize-space(.)="Advanced Settings"]]`);
  await page.mouse.move(0, 0);
  await inBothThemes(page, "settings-local");
  await clickButton(page, "Ollama");
  assert.equal(await page.$(".settings-result"), null, "a new address clears the result");
  assert.equal(await storeValue(page, (s) => s.settings.providers.local.baseUrl), "http://localhost:11434/v1");
});

test("Check for Updates forces a check of the model list and shows the new version", async () => {
  await page.click('.tab-bar-tab[data-tab="system"]');
  await page.waitForSelector('[data-testid="models-version"]');
  servers.modelsVersion = 8;
  await clickButton(page, "Check for Updates");
  const outcome = await page.waitForSelector(".settings-system .settings-result", { timeout: 30_000 });
  assert.equal((await outcome.evaluate((node) => node.textContent)).trim(), "✓ Updated to v8");
  await until(app, async () => (await page.$eval('[data-testid="models-version"]', (node) => node.textContent)) === "Remote version: v8", "the version shown");
  assert.match(await page.$eval('[data-testid="models-checked"]', (node) => node.textContent), /^Last checked: /);
  // The app itself is checked too; the loopback host offers nothing newer.
  await until(app, async () => (await page.$$(".settings-system .settings-result")).length === 2, "the app's own check");
  const lines = await page.$$eval(".settings-system .settings-result", (nodes) => nodes.map((node) => node.textContent.trim()));
  assert.deepEqual(lines, ["✓ Updated to v8", "✓ Quillmark is up to date"]);
  await inBothThemes(page, "settings-system");
});

test("the Storage tab shows the working folder and what its batches take", async () => {
  await page.click('.tab-bar-tab[data-tab="storage"]');
  await page.waitForSelector(".settings-usage", { timeout: 30_000 });
  assert.equal(await page.$eval(".settings-folder-name", (node) => node.textContent), "Quillmark");
  const usage = await page.$$eval(".settings-usage div", (rows) => rows.map((row) => row.innerText.replace(/\s+/g, " ").trim()));
  assert.deepEqual(usage, ["Total batches 0", "Total size 0 B"]);
  assert.equal(await page.$("xpath/.//button[normalize-space(.)='Clear all']"), null, "nothing to clear");

  // Two completed batches, one from long ago: "Clear older than 30 days" removes that one alone.
  await completedBatch("batch-old", "2026-01-01T10:00:00.000Z");
  await completedBatch("batch-new", new Date().toISOString());
  await page.click('.tab-bar-tab[data-tab="library"]');
  await page.click('.tab-bar-tab[data-tab="storage"]');
  await until(app, async () => (await page.$$eval(".settings-usage dd", (cells) => cells[0].textContent)) === "2", "the batches counted");
  await page.mouse.move(0, 0);
  await inBothThemes(page, "settings-storage");

  await answerQuestions(questionAnswers, [true]);
  await clickButton(page, "Clear older than 30 days");
  await until(app, async () => (await logLines(page)).includes("success: Deleted 1 old batches"), "the clean-up logged");
  assert.deepEqual(await askedQuestions(questionAnswers), ["Delete all completed batches older than 30 days? This cannot be undone."]);
  await until(app, async () => (await page.$$eval(".settings-usage dd", (cells) => cells[0].textContent)) === "1", "the usage reloaded");
  for (const tab of ["library", "exports"]) {
    await page.click(`.tab-bar-tab[data-tab="${tab}"]`);
    await sleep(200);
    await inBothThemes(page, `settings-${tab}`);
  }
});

/** A completed batch of one page image, written as the app writes it. */
async function completedBatch(id, createdAt) {
  const folder = path.join(working, "batches", id);
  await mkdir(path.join(folder, "transcriptions"), { recursive: true });
  const files = [{ id: "page-1", originalName: "page-1.jpg", type: "image", status: "completed" }];
  const manifest = { id, name: `Letters ${id}`, createdAt, updatedAt: createdAt, status: "completed", provider: "openai", threadCount: 2, files, stats: { total: 1, completed: 1, failed: 0 } };
  await writeFile(path.join(folder, "manifest.json"), JSON.stringify(manifest, null, 2));
  const page1 = { fileId: "page-1", fileName: "page-1.jpg", transcription: "Dear Sir", model: "gpt-5.4", provider: "openai", timestamp: createdAt };
  await writeFile(path.join(folder, "transcriptions", "page-1.json"), JSON.stringify(page1, null, 2));
}

test("settings quillmark-cli changes while the window is open are shown, and never undone by the window's next save", async () => {
  await page.click('.tab-bar-tab[data-tab="system"]');
  await page.waitForSelector('input[name="theme"][value="system"]:checked');
  await runCli(home, ["settings", "set", "theme", "dark"]);
  // The window is looked at again (the user comes back from the terminal).
  await page.evaluate(() => window.dispatchEvent(new Event("focus")));
  await page.waitForSelector('input[name="theme"][value="dark"]:checked', { timeout: 30_000 });

  // A change the window has not seen yet stays when the window saves one of its own, and
  // reaches the window with that save's answer.
  await runCli(home, ["settings", "set", "threadCount", "4"]);
  await page.click('.tab-bar-tab[data-tab="exports"]');
  await page.waitForSelector(".settings-exports");
  await runCli(home, ["settings", "set", "librarySortByFileName", "false"]);
  await page.click('button[aria-label="Record where each line is on the page"]');
  await until(app, async () => (await storeValue(page, (s) => s.settings.librarySortByFileName)) === false, "the CLI's change in the window");
  const { stdout } = await runCli(home, ["settings", "show", "--json"]);
  const shown = JSON.parse(stdout);
  assert.deepEqual([shown.threadCount, shown.librarySortByFileName, shown.linePositions, shown.theme], [4, false, true, "dark"]);
  assert.equal(await storeValue(page, (s) => s.settings.threadCount), 4);

  await page.click('.tab-bar-tab[data-tab="system"]');
  await page.click('input[name="theme"][value="system"]');
  await until(app, async () => JSON.parse((await runCli(home, ["settings", "show", "--json"])).stdout).theme === "system", "the theme back");
});
