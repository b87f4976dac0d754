// Batch clean-up from the library browser: two folders selected, the dialog's estimate, a live
// run against a loopback model server watched and then stopped; one file cleaned from its row's
// bolt; the whole library sent as a provider batch job to a fake of Anthropic's batch API, whose
// summary cards (in the browser and on the Library tab) are watched until it is back; and one
// file cleaned again through a fake of Gemini's batch mode.

import assert from "node:assert/strict";
import { mkdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { after, before, test } from "node:test";

import {
  clickButton,
  hostCommand,
  inBothThemes,
  logLines,
  makeHome,
  runCli,
  screenshot,
  startApp,
  startChatProvider,
  storeValue,
  textOf,
  textPdf,
  until,
  useLocalProvider,
} from "./harness.mjs";
import { startBatchProvider, startGeminiBatchProvider } from "./fake_batches.mjs";

const PAGES_PER_PDF = 4;
const PDFS = 6;

let home;
let app;
let page;
let chat;
let batches;
let gemini;

const live = () => storeValue(page, (state) => state.libraryBatchCleanup);
const records = () => storeValue(page, (state) => state.libraryRemoteCleanups);
const fileRow = (name) => `xpath///li[.//button[contains(@class,'browser-name')][normalize-space(.)='${name}']]`;
const openFolder = async (name) => (await page.waitForSelector(`xpath///button[contains(@class,'browser-name')][normalize-space(.)='${name}']`)).click();

before(async () => {
  home = await makeHome();
  const work = path.join(home.root, "Quillmark");
  await mkdir(work, { recursive: true });
  await runCli(home, ["folder", "set", work]);
  const library = path.join(home.root, "Gazette");
  const lines = Array.from({ length: 12 }, (_, n) => `Line ${n} of the gazette, shipping news`);
  for (let i = 0; i < PDFS; i++) {
    const folder = path.join(library, i < PDFS / 2 ? "1880" : "1881");
    await mkdir(folder, { recursive: true });
    await writeFile(path.join(folder, `issue-${i}.pdf`), textPdf(Array.from({ length: PAGES_PER_PDF }, () => lines)));
  }
  await runCli(home, ["library", "add", library]);
  // Slow enough that the run can be watched and stopped half way.
  chat = await startChatProvider((n) => `Cleaned page ${n} of the gazette, shipping news`, { delayMs: 700 });
  batches = await startBatchProvider();
  gemini = await startGeminiBatchProvider();
  app = await startApp({
    home,
    env: { QUILLMARK_TEST_HOOKS: "1", QUILLMARK_ENDPOINT_ANTHROPIC: batches.baseUrl, QUILLMARK_ENDPOINT_GOOGLE: gemini.baseUrl },
  });
  page = await app.page();
  await page.waitForFunction(() => Boolean(window.__qmStore), { timeout: 60_000 });
  await useLocalProvider(app, page, chat.baseUrl);
});

after(async () => {
  await app?.close();
  await chat?.close();
  await batches?.close();
  await gemini?.close();
});

test("a live run of two selected folders shows its estimate and progress, and stops when asked", async () => {
  await clickButton(page, "Library");
  await (await page.waitForSelector("xpath///button[contains(@class,'library-name')][normalize-space(.)='Gazette']")).click();
  await (await page.waitForSelector("input[aria-label='Select 1880']")).click();
  await (await page.waitForSelector("input[aria-label='Select 1881']")).click();
  await clickButton(page, "Batch clean 2 folders");
  await page.waitForFunction(() => document.querySelector(".cleanup-estimate")?.textContent?.includes("pages") === true, { timeout: 30_000 });
  assert.match(await textOf(page, ".library-dialog-message"), /^About to clean 6 PDFs using .+\. Each page is sent with its image\. Pages already cleaned will be skipped\.$/);
  assert.equal(await textOf(page, ".cleanup-scope"), "1880, 1881 (6 PDFs)");
  assert.match(await textOf(page, ".callout"), /doesn't return per-call cost - the budget cap will not stop the run automatically/);
  await inBothThemes(page, "batch-cleanup-dialog");

  await clickButton(page, "Start (cap $1.00)");
  await until(app, async () => (await live())?.progress?.pagesProcessed >= 2, "pages cleaned live");
  assert.equal((await textOf(page, ".cleanup-headline")).startsWith("Running… 1880, 1881"), true);
  await inBothThemes(page, "batch-cleanup-live");
  await clickButton(page, "Cancel run");
  await until(app, async () => (await live())?.status === "cancelled", "the run to stop");
  assert.equal(await textOf(page, ".cleanup-headline"), "Cancelled 1880, 1881 (6 PDFs)");
  const cleaned = (await live()).progress.pagesCleaned;
  assert.ok(cleaned >= 2 && cleaned < PDFS * PAGES_PER_PDF, `cleaned ${cleaned}`);
  const lines = await logLines(page);
  assert.ok(lines.some((line) => line.startsWith(`info: Cancelled batch cleanup of 1880, 1881 (6 PDFs). ${cleaned} pages cleaned`)), lines.join("\n"));
  await clickButton(page, "Done");
  await until(app, async () => (await live()) === null, "the ended run to clear");
});

test("a file row's bolt cleans that one file, and the row then shows all its pages cleaned", async () => {
  await openFolder("1881");
  await (await page.waitForSelector(`${fileRow("issue-5.pdf")}//button[@title='Clean this file with AI']`)).click();
  await page.waitForFunction(() => document.querySelector(".cleanup-estimate")?.textContent?.includes("Approximate"), { timeout: 30_000 });
  assert.equal(await textOf(page, ".cleanup-scope"), "issue-5.pdf");
  assert.match(await textOf(page, ".library-dialog-message"), /^About to clean 1 PDF using /);
  await inBothThemes(page, "batch-cleanup-file-dialog");

  await clickButton(page, "Start (cap $1.00)");
  await until(app, async () => (await live())?.status === "done", "the file's run to end", 60_000);
  assert.equal(await textOf(page, ".cleanup-headline"), "Done issue-5.pdf");
  assert.equal((await live()).progress.pagesCleaned, PAGES_PER_PDF);
  await clickButton(page, "Done");
  await page.waitForSelector(`${fileRow("issue-5.pdf")}//*[contains(@class,'browser-status')][normalize-space(.)='✓ ${PAGES_PER_PDF} / ${PAGES_PER_PDF} cleaned']`, { timeout: 30_000 });
  await inBothThemes(page, "batch-cleanup-file-rows");
  await clickButton(page, "Gazette", { within: "browser-crumbs" });
  await page.waitForSelector(`xpath///button[contains(@class,'browser-name')][normalize-space(.)='1880']`);
});

test("the rest goes as a batch job whose card shows it waiting, then back", async () => {
  await hostCommand(page, "credential_set", { account: "apiKey.anthropic", value: "sk-ant-test" });
  await page.evaluate(() => {
    const state = window.__qmStore.getState();
    state.updateSettings({ selectedProvider: "anthropic" });
    const anthropic = state.settings.providers.anthropic;
    state.updateProviderConfig("anthropic", { apiKey: "sk-ant-test", primaryModel: { ...anthropic.primaryModel, model: "claude-scribe" } });
  });
  await until(app, async () => (await hostCommand(page, "settings_load")).state?.settings?.selectedProvider === "anthropic", "the settings");
  // Ready once the folder is listed.
  await (await page.waitForSelector("xpath///button[normalize-space(.)='Batch clean folder'][not(@disabled)]")).click();
  await page.waitForSelector(".cleanup-modes button:nth-child(2)");
  await page.click(".cleanup-modes button:nth-child(2)");
  await page.waitForFunction(() => document.querySelector(".cleanup-estimate")?.textContent?.includes("Approximate"), { timeout: 30_000 });
  await screenshot(page, "batch-cleanup-dialog-batch");
  await clickButton(page, "Send batch");
  await until(app, async () => (await records())?.length === 1 && !(await records())[0].uploading, "the batch to be sent");
  await page.waitForSelector(".cleanup-card");
  assert.equal(await textOf(page, ".cleanup-card-title"), "Batch cleanup: Gazette (6 PDFs)");
  assert.equal(await textOf(page, ".cleanup-card-status"), "Waiting at Anthropic: 0 of 1 jobs back.");
  await inBothThemes(page, "batch-cleanup-browser-card");
  await (await page.waitForSelector("button[title='Back to library list']")).click();
  assert.equal(await textOf(page, ".cleanup-card-status"), "Waiting at Anthropic: 0 of 1 jobs back.");
  await inBothThemes(page, "batch-cleanup-cards");

  batches.endAll();
  await clickButton(page, "Check now", { within: "cleanup-card" });
  await until(app, async () => Boolean((await records())?.[0]?.finishedAt), "the job to come back");
  const back = (await records())[0];
  assert.match(await textOf(page, ".cleanup-card-status"), /^Finished: all \d+ pages are back\.$/);
  assert.ok((await textOf(page, ".cleanup-card-counts")).startsWith(`${back.cleaned} cleaned`));
  await screenshot(page, "batch-cleanup-card-back");
  await clickButton(page, "Dismiss", { within: "cleanup-card" });
  await until(app, async () => (await records()).length === 0, "the card to go");
});

test("a file cleaned again through Google's batch mode is saved from the job's answers", async () => {
  await hostCommand(page, "credential_set", { account: "apiKey.google", value: "g-test" });
  await page.evaluate(() => {
    const state = window.__qmStore.getState();
    state.updateSettings({ selectedProvider: "google" });
    state.updateProviderConfig("google", { apiKey: "g-test" });
  });
  await until(app, async () => (await hostCommand(page, "settings_load")).state?.settings?.selectedProvider === "google", "the settings");
  await (await page.waitForSelector("xpath///button[contains(@class,'library-name')][normalize-space(.)='Gazette']")).click();
  await openFolder("1880");
  await (await page.waitForSelector(`${fileRow("issue-0.pdf")}//button[@title='Clean this file with AI']`)).click();
  await page.waitForSelector(".cleanup-modes button:nth-child(2)");
  await page.click(".cleanup-modes button:nth-child(2)");
  // Every page of it is cleaned by now: only re-cleaning sends them.
  await page.waitForFunction(() => / for 0 pages at batch prices/.test(document.querySelector(".cleanup-estimate")?.textContent ?? ""), { timeout: 30_000 });
  await (await page.waitForSelector("xpath///label[.//*[normalize-space(.)='Skip pages that already have a cleanup']]//input")).click();
  assert.match(await textOf(page, ".library-dialog-message"), /^About to clean 1 PDF using Google Gemini\. Each page is sent with its image\. Pages already cleaned will be re-cleaned\.$/);
  await page.waitForFunction((pages) => document.querySelector(".cleanup-estimate")?.textContent?.includes(`for ${pages} pages at batch prices`), { timeout: 30_000 }, PAGES_PER_PDF);
  await inBothThemes(page, "batch-cleanup-file-google");
  await clickButton(page, "Send batch");
  await until(app, async () => (await records())?.length === 1 && !(await records())[0].uploading, "the batch to be sent");
  assert.equal(await textOf(page, ".cleanup-card-title"), "Batch cleanup: issue-0.pdf");
  assert.equal(await textOf(page, ".cleanup-card-status"), "Waiting at Google: 0 of 1 jobs back.");
  assert.equal(gemini.batchCount(), 1);

  gemini.endAll();
  await clickButton(page, "Check now", { within: "cleanup-card" });
  await until(app, async () => Boolean((await records())?.[0]?.finishedAt), "the Gemini job to come back");
  assert.equal(await textOf(page, ".cleanup-card-status"), `Finished: all ${PAGES_PER_PDF} pages are back.`);
  assert.equal((await records())[0].cleaned, PAGES_PER_PDF);
  await screenshot(page, "batch-cleanup-card-google");
  const { stdout } = await runCli(home, ["library", "cleanups", "Gazette", "1880/issue-0.pdf", "--json"]);
  const saved = stdout.trim().split("\n").map((line) => JSON.parse(line));
  assert.equal(saved.length, PAGES_PER_PDF);
  assert.ok(saved.every((record) => record.provider === "google" && JSON.stringify(record).includes("came back from Gemini")), stdout);
  await until(app, async () => gemini.batchCount() === 0, "the finished job to be deleted at the provider");
  await clickButton(page, "Dismiss", { within: "cleanup-card" });
  await until(app, async () => (await records()).length === 0, "the card to go");
});
