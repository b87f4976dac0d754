// Downloads the page starts are saved into the save folder under a free name, and every
// window shows a notice once the file is complete. A save folder that is gone falls back to
// the user's Downloads folder. On an account with neither, an export goes to the download
// folder user-dirs.dirs names (the usual one is made), else the app asks where to save it.

import assert from "node:assert/strict";
import { mkdir, readFile, readdir, rm, writeFile } from "node:fs/promises";
import path from "node:path";
import { after, before, test } from "node:test";

import {
  homeWithLetters,
  hostCommand,
  makeHome,
  openWindow,
  sleep,
  startApp,
  startChatProvider,
  storeValue,
  transcribeFolder,
  useLocalServer,
  writeHostSettings,
} from "./harness.mjs";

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

test("with no save folder and no ~/Downloads, an export goes to the XDG download folder or asks for one", async () => {
  const provider = await startChatProvider(() => "Dear Sir,\nthe letter reads well.");
  const { home: newHome, letters, folderAnswers } = await homeWithLetters(1);
  const { app: newApp, page } = await openWindow(newHome, { QUILLMARK_TEST_PICK_FOLDER: folderAnswers });
  try {
    await useLocalServer(newApp, page, provider.baseUrl);
    await transcribeFolder(page, folderAnswers, letters, 1);
    const batchId = await storeValue(page, (s) => s.currentBatch.id);
    const at = (folder) => path.join(newHome.root, folder);
    const exportInto = async (downloadDir) => {
      await writeFile(path.join(newHome.env.XDG_CONFIG_HOME, "user-dirs.dirs"), `XDG_DOWNLOAD_DIR="$HOME/${downloadDir}"\n`);
      return (await hostCommand(page, "export_batch", { batchId, format: "txt" })).saved.path;
    };

    await mkdir(at("Scans"));
    assert.equal(path.dirname(await exportInto("Scans")), at("Scans"), "a download folder of its own is used as it is");
    await rm(at("Scans"), { recursive: true });
    assert.equal(path.dirname(await exportInto("Downloads")), at("Downloads"), "the usual download folder is made");
    await rm(at("Downloads"), { recursive: true });

    // A missing folder of its own is not made (it may be on a disk not mounted): the app asks.
    await writeFile(folderAnswers, "-\n");
    await assert.rejects(exportInto("Incoming"), /no folder was chosen/);
    await mkdir(at("Picked"));
    await writeFile(folderAnswers, `${at("Picked")}\n`);
    const saved = await exportInto("Incoming");
    assert.equal(path.dirname(saved), at("Picked"));
    assert.match(await readFile(saved, "utf8"), /the letter reads well/);
    assert.deepEqual(await readdir(at("Picked")), [path.basename(saved)], "the cancelled export left nothing behind");
  } finally {
    await newApp.close();
    await provider.close();
    await rm(newHome.root, { recursive: true, force: true });
  }
});
