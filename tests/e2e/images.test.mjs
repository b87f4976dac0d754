// Documents into the queue and Prepare Images, in the real app: a picked folder with scans, a
// PDF, a corrupt PDF and a file whose extension lies; picked files; a drop from the desktop;
// rotating and Smart Adjust on one page with the preview following.

import assert from "node:assert/strict";
import { mkdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { after, before, test } from "node:test";

import { blankPdf, clickButton, inBothThemes, logLines, makeHome, runCli, screenshot, startApp, textOf } from "./harness.mjs";
import { grayPng } from "./png.mjs";

let home;
let app;
let folderAnswers;
let fileAnswers;
let scans;
let loose;

// --- fixtures -------------------------------------------------------------------------------

/** A faded page on a dark desk: text lines tilted by 3 degrees. */
function scan() {
  const tilt = Math.tan((3 * Math.PI) / 180);
  return grayPng(360, 260, (x, y) => {
    if (x < 30 || x > 330 || y < 24 || y > 236) return 40;
    const line = (y - 50 - (x - 180) * tilt) % 28;
    return line >= 0 && line < 6 && x > 60 && x < 300 ? 120 : 200;
  });
}

// --- the app --------------------------------------------------------------------------------

before(async () => {
  home = await makeHome();
  const working = path.join(home.root, "Quillmark");
  scans = path.join(home.root, "Parish register");
  loose = path.join(home.root, "Loose");
  for (const folder of [working, scans, path.join(scans, "older"), loose]) await mkdir(folder, { recursive: true });
  for (const name of ["page10.png", "page2.png", "page1.png"]) await writeFile(path.join(scans, name), scan());
  await writeFile(path.join(scans, "ledger.pdf"), blankPdf(3));
  await writeFile(path.join(scans, "broken.pdf"), "%PDF-1.4 and then nothing");
  await writeFile(path.join(scans, "letter.jpg"), blankPdf(1));
  await writeFile(path.join(scans, "notes.txt"), "not a document");
  await writeFile(path.join(scans, "older", "page3.png"), scan());
  await writeFile(path.join(loose, "SCAN.PNG"), scan());
  await writeFile(path.join(loose, "README"), "not a document");

  await runCli(home, ["folder", "set", working]);
  folderAnswers = path.join(home.root, "folder-answers");
  fileAnswers = path.join(home.root, "file-answers");
  await writeFile(folderAnswers, "");
  await writeFile(fileAnswers, "");
  app = await startApp({
    home,
    env: { QUILLMARK_TEST_PICK_FOLDER: folderAnswers, QUILLMARK_TEST_PICK_FILES: fileAnswers, QUILLMARK_TEST_HOOKS: "1" },
  });
});

after(async () => {
  await app?.close();
});

const rows = (page) =>
  page.$$eval(".queue-row", (items) =>
    items.map((row) => ({
      name: row.dataset.file,
      thumbnail: row.querySelector(".queue-thumb img") !== null,
      meta: row.querySelector(".queue-meta").textContent,
      error: row.querySelector(".queue-error")?.textContent ?? null,
    })),
  );

async function waitForRows(page, count) {
  await page.waitForFunction((n) => document.querySelectorAll(".queue-row").length === n, { timeout: 30_000 }, count);
}

// --- journeys -------------------------------------------------------------------------------

test("a picked folder queues its documents in natural order, with thumbnails, page counts and per-document errors", async () => {
  const page = await app.page();
  await page.waitForSelector(".drop-zone", { timeout: 60_000 });
  await writeFile(folderAnswers, `${scans}\n`);
  await clickButton(page, "Select Folder");
  await waitForRows(page, 6);
  await page.waitForFunction(() => document.querySelector(".queue-summary")?.dataset.counting === "no", { timeout: 30_000 });

  const queued = await rows(page);
  assert.deepEqual(
    queued.map((row) => row.name),
    ["broken.pdf", "ledger.pdf", "letter.jpg", "page1.png", "page2.png", "page10.png"],
  );
  const byName = Object.fromEntries(queued.map((row) => [row.name, row]));
  assert.equal(byName["page1.png"].thumbnail, true);
  assert.equal(byName["page1.png"].error, null);
  assert.match(byName["ledger.pdf"].meta, /3 pages/);
  assert.equal(byName["letter.jpg"].error, "Failed to load image");
  assert.match(byName["broken.pdf"].error, /^broken\.pdf could not be opened as a PDF/);
  assert.match(byName["broken.pdf"].meta, /pages unknown/);
  // 3 + 1 for the PDF that could not be counted + 1 for each image.
  assert.equal(await textOf(page, ".queue-summary"), "6 documents · 8 pages");
  assert.deepEqual((await logLines(page)).slice(-3), [
    "info: Scanning folder: Parish register...",
    "success: Found 6 files in Parish register",
    "success: Added 6 file(s) from folder",
  ]);
  await clickButton(page, "Dismiss for now");
  await page.$eval(".queue-panel", (panel) => panel.scrollIntoView({ block: "end" }));
  await inBothThemes(page, "queue");
});

test("Prepare Images turns a page and Smart Adjust changes its preview; Back returns to the queue", async () => {
  const page = await app.page();
  await clickButton(page, "Prepare Images");
  await page.waitForSelector(".prep", { timeout: 30_000 });
  assert.match(await textOf(page, ".prep-header h1"), /Prepare Images\s*1 of 4/);
  assert.equal(await textOf(page, ".prep-error"), "Failed to load image");
  await page.keyboard.press("ArrowDown");
  await page.waitForFunction(() => document.querySelector(".prep-file-name")?.textContent === "page1.png");
  await page.waitForFunction(() => document.querySelector(".prep-picture img")?.naturalWidth === 360, { timeout: 30_000 });

  await clickButton(page, "Right");
  await page.waitForFunction(
    () => {
      const img = document.querySelector(".prep-picture img");
      return img?.dataset.processed === "yes" && img.naturalWidth === 260 && img.naturalHeight === 360;
    },
    { timeout: 30_000 },
  );
  assert.match(await textOf(page, ".prep-panel"), /Current: 90°/);
  const turned = await page.$eval(".prep-picture img", (img) => img.src);

  await clickButton(page, "Smart Adjust");
  await page.waitForFunction((before) => {
    const img = document.querySelector(".prep-picture img");
    return img && img.src !== before && img.dataset.processed === "yes" && !document.querySelector(".prep-loading");
  }, { timeout: 30_000 }, turned);
  const edits = await page.evaluate(() => window.__qmStore.getState().files.find((f) => f.name === "page1.png").edits);
  assert.equal(edits.grayscale, true);
  assert.equal(edits.rotation, 0, "Smart Adjust replaces the image's edits");
  assert.ok(edits.crop, "the dark desk is cropped away");
  assert.ok(Math.abs(edits.deskewAngle) >= 1, `the tilted lines are straightened (${edits.deskewAngle})`);
  assert.equal(await page.$$eval(".prep-thumb-mark", (marks) => marks.length), 1);
  await inBothThemes(page, "prepare-images");

  // The crop is drawn on the straightened, uncropped picture, so it is stored where it was drawn.
  const angle = (Math.abs(edits.deskewAngle) * Math.PI) / 180;
  const frame = [Math.ceil(360 * Math.cos(angle) + 260 * Math.sin(angle)), Math.ceil(360 * Math.sin(angle) + 260 * Math.cos(angle))];
  await clickButton(page, "Remove");
  await clickButton(page, "Select Area");
  await page.waitForFunction(
    ([width, height]) => {
      const img = document.querySelector(".prep-picture img");
      return img?.naturalWidth === width && img.naturalHeight === height && !document.querySelector(".prep-loading");
    },
    { timeout: 30_000 },
    frame,
  );
  const box = await (await page.$(".crop-surface")).boundingBox();
  // The new area starts at 5%, 5%, 90% x 90%; its top-left corner is dragged to 20%, 40%.
  await page.mouse.move(box.x + box.width * 0.05, box.y + box.height * 0.05);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width * 0.12, box.y + box.height * 0.2, { steps: 4 });
  await page.mouse.move(box.x + box.width * 0.2, box.y + box.height * 0.4, { steps: 4 });
  await page.mouse.up();
  await screenshot(page, "prepare-images-crop-light");
  const crop = await page.evaluate(() => window.__qmStore.getState().files.find((f) => f.name === "page1.png").edits.crop);
  for (const [key, expected] of Object.entries({ x: 20, y: 40, width: 75, height: 55 })) {
    assert.ok(Math.abs(crop[key] - expected) < 1.5, `crop ${key} ${crop[key]} is where it was drawn (${expected})`);
  }
  const panelDone = await page.waitForSelector(`xpath/.//aside//button[normalize-space(.)="Done"]`);
  await panelDone.click();
  await page.waitForSelector(".crop-surface", { hidden: true });

  await clickButton(page, "← Back");
  await page.waitForSelector(".queue-row", { timeout: 30_000 });
  const page1 = (await rows(page)).find((row) => row.name === "page1.png");
  assert.match(page1.meta, /edited/);
});

test("a crop turns with its page, straightening drops it with a notice, and Smart Adjust leaves no crop drawn before it", async () => {
  const page = await app.page();
  const edits = () => page.evaluate(() => window.__qmStore.getState().files.find((f) => f.name === "page2.png").edits ?? {});
  const picture = (width, height) =>
    page.waitForFunction(
      ([width, height]) => {
        const img = document.querySelector(".prep-picture img");
        return img?.naturalWidth === width && img.naturalHeight === height && !document.querySelector(".prep-loading");
      },
      { timeout: 30_000 },
      [width, height],
    );
  const near = (actual, expected, what) => {
    for (const [key, value] of Object.entries(expected)) {
      assert.ok(Math.abs(actual[key] - value) < 1.5, `${what}: crop ${key} ${actual[key]}, expected ${value}`);
    }
  };
  await page.click(".prepare-images button");
  await page.waitForSelector(".prep", { timeout: 30_000 });
  for (const name of ["page1.png", "page2.png"]) {
    await page.keyboard.press("ArrowDown");
    await page.waitForFunction((name) => document.querySelector(".prep-file-name")?.textContent === name, {}, name);
  }

  // Turned right, the page's top edge is on the right: the crop keeps that strip.
  await clickButton(page, "Right");
  await clickButton(page, "Select Area");
  await picture(260, 360);
  const box = await (await page.$(".crop-surface")).boundingBox();
  await page.mouse.move(box.x + box.width * 0.05, box.y + box.height * 0.05);
  await page.mouse.down();
  await page.mouse.move(box.x + box.width * 0.6, box.y + box.height * 0.05, { steps: 6 });
  await page.mouse.up();
  near((await edits()).crop, { x: 60, y: 5, width: 35, height: 90 }, "drawn on the turned page");
  await (await page.waitForSelector(`xpath/.//aside//button[normalize-space(.)="Done"]`)).click();

  await clickButton(page, "Left");
  // The preview is the strip along the top: wide and low.
  await page.waitForFunction(
    () => {
      const img = document.querySelector(".prep-picture img");
      return img?.dataset.processed === "yes" && img.naturalWidth > 3 * img.naturalHeight && !document.querySelector(".prep-loading");
    },
    { timeout: 30_000 },
  );
  assert.equal((await edits()).rotation, 0);
  near((await edits()).crop, { x: 5, y: 5, width: 90, height: 35 }, "turned back, still the top of the page");
  await inBothThemes(page, "prepare-images-crop-turned");

  // Straightening moves the page under a crop: it goes, and the panel says why.
  await page.focus('input[aria-label="Straighten"]');
  await page.keyboard.press("ArrowRight");
  await page.waitForSelector(".crop-notice", { timeout: 30_000 });
  assert.equal(await textOf(page, ".crop-notice"), "The crop was removed: straightening moves the page under it. Select the area again.");
  assert.equal((await edits()).deskewAngle, 0.5);
  assert.equal((await edits()).crop, undefined);
  await inBothThemes(page, "prepare-images-crop-dropped");

  // Smart Adjust replaces the edits: the rectangle drawn for the page before is not left to be stored.
  await clickButton(page, "Right");
  await clickButton(page, "Select Area");
  await page.waitForSelector(".crop-surface");
  await clickButton(page, "Smart Adjust");
  await page.waitForSelector(".crop-surface", { hidden: true, timeout: 30_000 });
  await page.waitForFunction(() => window.__qmStore.getState().files.find((f) => f.name === "page2.png").edits.grayscale === true);
  const adjusted = await edits();
  assert.equal(adjusted.rotation, 0);
  assert.ok(adjusted.crop, "Smart Adjust's own crop of the desk");
  await clickButton(page, "← Back");
  await page.waitForSelector(".queue-row", { timeout: 30_000 });
});

test("picked files skip what the queue does not take; a drop of a folder with loose files adds only the folder", async () => {
  const page = await app.page();
  await clickButton(page, "Clear all");
  await page.waitForSelector(".drop-zone-buttons");
  await writeFile(fileAnswers, `${path.join(loose, "SCAN.PNG")}\t${path.join(loose, "README")}\n`);
  await clickButton(page, "Select Files");
  await waitForRows(page, 1);
  assert.deepEqual((await logLines(page)).slice(-2), ["warning: Skipped unsupported file: README", "info: Added 1 file(s) to queue"]);

  await page.evaluate(async (paths) => {
    const channel = await window.__qmHostBridge;
    channel.invoke(1_000_000, "test_drop_paths", JSON.stringify({ paths }));
  }, [path.join(loose, "SCAN.PNG"), path.join(scans, "older")]);
  await waitForRows(page, 2);
  assert.deepEqual((await rows(page)).map((row) => row.name), ["SCAN.PNG", "page3.png"]);
});
