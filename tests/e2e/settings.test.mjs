// The settings view as a new user meets it: opened from the header, an OpenAI key pasted while
// OpenRouter transcribes (the key reaches the credential store, the transcribing provider
// stays), a primary model chosen in the single-model picker, and the provider's reset, declined
// and then accepted.

import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdir, readFile, writeFile } from "node:fs/promises";
import path from "node:path";
import { promisify } from "node:util";
import { after, before, test } from "node:test";

import { hostCommand, makeHome, screenshot, startApp } from "./harness.mjs";

const run = promisify(execFile);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const OPENAI_KEY = "sk-test-openai-5f2c9e";

let app;
let page;
let questionAnswers;

function cli() {
  const bin = process.env.QUILLMARK_CLI;
  if (!bin) throw new Error("QUILLMARK_CLI must name quillmark-cli (ctest sets it)");
  return bin;
}

before(async () => {
  const home = await makeHome();
  const working = path.join(home.root, "Quillmark");
  await mkdir(working, { recursive: true });
  await run(cli(), ["folder", "set", working], { env: { ...process.env, ...home.env } });
  questionAnswers = path.join(home.root, "question-answers");
  await writeFile(questionAnswers, "");
  app = await startApp({ home, env: { QUILLMARK_TEST_CONFIRM: questionAnswers, QUILLMARK_TEST_HOOKS: "1" } });
  page = await app.page();
  await page.waitForFunction(() => Boolean(window.__qmStore), { timeout: 60_000 });
});

after(async () => {
  await app?.close();
});

async function until(check, what, timeout = 30_000) {
  const deadline = Date.now() + timeout;
  while (Date.now() < deadline) {
    if (await check()) return;
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what}\n${app.output().slice(-3000)}`);
}

const storeValue = (read) => page.evaluate(`(${read})(window.__qmStore.getState())`);
const storedKeys = () => hostCommand(page, "credential_get_many", { accounts: ["apiKey.openai"] });

async function clickButton(text) {
  const button = await page.waitForSelector(`xpath/.//button[normalize-space(.)="${text}"]`, { timeout: 30_000 });
  await button.click();
}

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

async function answerQuestions(answers) {
  await writeFile(`${questionAnswers}.asked`, "");
  await writeFile(questionAnswers, answers.map((yes) => (yes ? "yes" : "no")).join("\n"));
}

async function askedQuestions() {
  return (await readFile(`${questionAnswers}.asked`, "utf8")).split("\n").filter(Boolean);
}

async function inBothThemes(name) {
  for (const scheme of ["light", "dark"]) {
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: scheme }]);
    await sleep(250);
    await screenshot(page, `${name}-${scheme}`);
  }
  await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "light" }]);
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

  await until(async () => (await storedKeys())["apiKey.openai"] === OPENAI_KEY, "the key in the credential store");
  assert.equal(await storeValue((s) => s.settings.selectedProvider), "openrouter");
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
  await until(async () => (await storeValue((s) => s.settings.providers.openai.primaryModel.model)) === "gpt-5.4", "the chosen model");
  assert.equal(await picker.evaluate((input) => input.value), "gpt-5.4");
  await page.mouse.move(0, 0);
  await inBothThemes("settings-models");
});

test("resetting the provider asks first: declined keeps everything, accepted removes the key", async () => {
  await answerQuestions([false]);
  await clickButton("Reset OpenAI to Defaults");
  await until(async () => (await askedQuestions()).length === 1, "the question");
  assert.deepEqual(await askedQuestions(), ["Reset OpenAI settings to defaults?"]);
  await sleep(500);
  assert.equal(await storeValue((s) => s.settings.providers.openai.primaryModel.model), "gpt-5.4");
  assert.equal((await storedKeys())["apiKey.openai"], OPENAI_KEY);

  await answerQuestions([true]);
  await clickButton("Reset OpenAI to Defaults");
  await until(async () => (await storedKeys())["apiKey.openai"] === undefined, "the key leaving the credential store");
  const openai = await storeValue((s) => s.settings.providers.openai);
  assert.equal(openai.apiKey, "");
  assert.equal(openai.primaryModel.model, "gpt-6.1-terra");
  assert.equal(await page.$eval('input[aria-label="OpenAI API key"]', (input) => input.value), "");
});
