// A batch sent from the New screen in batch mode to a loopback fake of Anthropic's Message
// Batches: the send, the jobs waiting at the provider in the processing view and the header's
// badge, and, once the fake ends the job and the user asks for a check, the batch finalized on
// the results screen. A second batch is stopped from My Transcriptions with "Stop job".

import assert from "node:assert/strict";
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
  queueFolderAndStart,
  storeValue,
  textOf,
  until,
} from "./harness.mjs";
import { startBatchProvider } from "./fake_batches.mjs";

let home;
let app;
let page;
let provider;
let folderAnswers;
let letters;
let questionAnswers;

// --- the app --------------------------------------------------------------------------------

before(async () => {
  provider = await startBatchProvider();
  ({ home, letters, folderAnswers, questionAnswers } = await homeWithLetters(2));
  ({ app, page } = await openWindow(home, {
    QUILLMARK_TEST_PICK_FOLDER: folderAnswers,
    QUILLMARK_TEST_CONFIRM: questionAnswers,
    QUILLMARK_ENDPOINT_ANTHROPIC: provider.baseUrl,
  }));
  await hostCommand(page, "credential_set", { account: "apiKey.anthropic", value: "sk-ant-test" });
  await page.evaluate(() => {
    const state = window.__qmStore.getState();
    state.updateSettings({ selectedProvider: "anthropic", selectedModels: ["claude-scribe"], runMode: "batch" });
    const anthropic = state.settings.providers.anthropic;
    state.updateProviderConfig("anthropic", { apiKey: "sk-ant-test", primaryModel: { ...anthropic.primaryModel, model: "claude-scribe" } });
  });
  await until(app, async () => (await hostCommand(page, "settings_load")).state?.settings?.selectedProvider === "anthropic", "the settings");
});

after(async () => {
  if (page) await hostCommand(page, "credential_delete", { account: "apiKey.anthropic" }).catch(() => {});
  await app?.close();
  await provider?.close();
});

// --- the journey ----------------------------------------------------------------------------

test("a batch sent from the New screen waits at the provider and comes back finalized", async () => {
  await queueFolderAndStart(page, folderAnswers, letters, 2, async () => {
    await inBothThemes(page, "batch-new-screen");
    await page.click(".start-button");
  });

  await until(app, async () => provider.batchCount() === 1, "the batch job at the provider");
  await page.waitForSelector(".waiting-jobs", { timeout: 30_000 });
  assert.match(await textOf(page, ".waiting-job-line"), /^0 of 2 requests done · checked just now · usually within an hour, 24 hours at most$/);
  assert.equal(await textOf(page, '[data-header="batches"] .badge'), "1");
  const logs = await storeValue(page, (state) => state.logs.map((entry) => entry.message));
  assert.ok(logs.includes("Sent 2 requests to Anthropic (claude-scribe)."), logs.join("\n"));
  assert.ok(logs.some((line) => line.startsWith("Sent 2 pages to Anthropic.")), logs.join("\n"));
  await inBothThemes(page, "batch-waiting");

  provider.endAll();
  await clickButton(page, "Check now");
  await until(app, async () => (await storeValue(page, (state) => state.view)) === "results", "the results screen");
  const batch = await storeValue(page, (state) => state.currentBatch);
  assert.equal(batch.status, "completed");
  assert.equal(await storeValue(page, (state) => state.results.length), 2);
  assert.equal(await storeValue(page, (state) => Object.keys(state.remoteProgress).length), 0);
  assert.equal(provider.batchCount(), 0, "the job is deleted at the provider once imported");
  const back = await storeValue(page, (state) => state.logs.map((entry) => entry.message));
  assert.ok(back.includes(`"${batch.name}" is back from Anthropic.`), back.join("\n"));
  await inBothThemes(page, "batch-finished");
});

test("a batch waiting at the provider is stopped from My Transcriptions", async () => {
  await clickButton(page, "Start New Batch");
  await queueFolderAndStart(page, folderAnswers, letters, 2);
  await until(app, async () => provider.batchCount() === 1, "the second batch job at the provider");
  await page.waitForSelector(".waiting-jobs", { timeout: 30_000 });

  // With nothing of its own running, the window's task bar shows the job waiting.
  await page.waitForSelector('.task-bar.is-waiting', { timeout: 30_000 });
  assert.equal(await textOf(page, ".task-bar.is-waiting .task-bar-name"), "1 batch job waiting at the provider");
  await page.click(".task-bar.is-waiting .task-bar-text");
  const waiting = await page.waitForSelector("xpath/.//li[contains(@class,'batch-row')][.//span[normalize-space(.)='waiting at Anthropic']]", { timeout: 30_000 });
  const id = await waiting.evaluate((row) => row.dataset.batchId);
  const buttons = () => page.$$eval(`.batch-row[data-batch-id="${id}"] .batch-row-actions button`, (all) => all.map((b) => b.textContent));
  assert.deepEqual(await buttons(), ["Check now", "Stop job", "Export", "Rename", "Delete"]);
  assert.match(await textOf(page, `.batch-row[data-batch-id="${id}"] .batch-row-progress`), /^0 of 2 requests done · checked (just now|1 min ago) · usually within an hour, 24 hours at most$/);
  await inBothThemes(page, "transcriptions-waiting");

  await answerQuestions(questionAnswers, [true]);
  const name = await page.$eval(`.batch-row[data-batch-id="${id}"] .batch-row-name`, (node) => node.textContent);
  await page.click(`.batch-row[data-batch-id="${id}"] button[title="Stop the batch job at the provider"]`);
  // The provider stops the job; the check that follows imports it with its pages failed (and
  // shows it on the results screen of this window, which sent it).
  const row = async () => (await hostCommand(page, "transcriptions_list", { activeTask: null })).rows.find((r) => r.id === id);
  await until(app, async () => (await row())?.actions.includes("retry-failed"), "the stopped batch back as failed", 60_000);
  assert.equal((await askedQuestions(questionAnswers))[0].startsWith("Stop this batch job?"), true);
  assert.ok((await logLines(page)).includes(`info: Stopped "${name}" at the provider. Pages it already finished will still be saved.`));
});
