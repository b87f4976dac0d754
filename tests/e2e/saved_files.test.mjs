// Downloads the page starts are saved into the save folder under a free name, and every
// window shows a notice once the file is complete. A save folder that is gone falls back to
// the user's Downloads folder.

import assert from "node:assert/strict";
import { mkdir, readFile, readdir, rm } from "node:fs/promises";
import path from "node:path";
import { after, before, test } from "node:test";

import { makeHome, sleep, startApp, writeHostSettings } from "./harness.mjs";

let home;
let app;
let saveFolder;
let downloads;

before(async () => {
  home = await makeHome();
  saveFolder = path.join(home.root, "Exports");
  downloads = path.join(home.root, "Downloads");
  await mkdir(saveFolder, { recursive: true });
  await mkdir(downloads, { recursive: true });
  await writeHostSettings(home, { saveFolder });
  app = await startApp({ home });
});

after(async () => {
  await app?.close();
  await rm(home.root, { recursive: true, force: true });
});

// A generated file offered the way exports are: a link with a download name.
async function download(page, name, text) {
  await page.evaluate(
    (fileName, content) => {
      const link = document.createElement("a");
      link.href = URL.createObjectURL(new Blob([content], { type: "application/octet-stream" }));
      link.download = fileName;
      document.body.appendChild(link);
      link.click();
      link.remove();
    },
    name,
    text,
  );
}

async function waitForNotice(page, text) {
  await page.waitForFunction(
    (wanted) => [...document.querySelectorAll('[role="status"]')].some((node) => node.textContent === wanted),
    { timeout: 30_000 },
    text,
  );
}

async function waitForFile(file) {
  const deadline = Date.now() + 30_000;
  while (Date.now() < deadline) {
    try {
      return await readFile(file, "utf8");
    } catch {
      await sleep(100);
    }
  }
  throw new Error(`${file} did not appear\n${app.output()}`);
}

test("a taken name gets a number and each saved file shows a notice", async () => {
  const page = await app.page();
  await page.waitForFunction(() => window.__qmPlatform !== undefined, { timeout: 30_000 });

  await download(page, "report.pdf", "first");
  await waitForNotice(page, "Saved \u201creport.pdf\u201d to Exports");
  assert.equal(await waitForFile(path.join(saveFolder, "report.pdf")), "first");

  await download(page, "report.pdf", "second");
  await download(page, "notes", "plain");
  await waitForNotice(page, "Saved \u201creport (2).pdf\u201d to Exports");
  await waitForNotice(page, "Saved \u201cnotes\u201d to Exports");
  assert.equal(await waitForFile(path.join(saveFolder, "report (2).pdf")), "second");
  assert.equal(await readFile(path.join(saveFolder, "report.pdf"), "utf8"), "first");
  assert.deepEqual((await readdir(saveFolder)).sort(), ["notes", "report (2).pdf", "report.pdf"]);

  // The notices leave again on their own.
  await page.waitForFunction(() => document.querySelectorAll(".qm-saved-notice").length === 0, { timeout: 10_000 });
});

test("when the save folder is gone, files go to Downloads", async () => {
  const page = await app.page();
  await rm(saveFolder, { recursive: true, force: true });
  await download(page, "notes", "again");
  await waitForNotice(page, "Saved \u201cnotes\u201d to Downloads");
  assert.equal(await waitForFile(path.join(downloads, "notes")), "again");
});
