// Groups: groups made on the Groups tab and from the browser's selection, files added to a range
// of groups with Shift-click in the add-to-group dialog, their dots in the browser and beside the
// search results, a file opened in the viewer from its group, and a group recoloured, renamed
// and deleted.

import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { mkdir, writeFile } from "node:fs/promises";
import path from "node:path";
import { after, before, test } from "node:test";

import {
  answerQuestions,
  askedQuestions,
  clickButton,
  inBothThemes,
  logLines,
  makeHome,
  runCli,
  startOnLibrary,
  storeValue,
  textOf,
  textPdf,
  until,
} from "./harness.mjs";

const FILES = ["1890/Issue 1.pdf", "1890/Issue 2.pdf", "1891/Issue 3.pdf"];

let home;
let app;
let libraryId;
let answers;

const target = (relativePath) => ({
  libraryId,
  docHash: createHash("sha1").update(relativePath).digest("hex"),
  relativePath,
  fileName: path.basename(relativePath),
});

async function groupFiles(name) {
  const shown = await runCli(home, ["groups", "show", name, "--json"]);
  return shown.stdout
    .split("\n")
    .filter(Boolean)
    .map((line) => JSON.parse(line).relativePath);
}

before(async () => {
  home = await makeHome();
  const work = path.join(home.root, "Quillmark");
  const gazette = path.join(home.root, "Gazette");
  await mkdir(work, { recursive: true });
  for (const [index, name] of FILES.entries()) {
    await mkdir(path.dirname(path.join(gazette, name)), { recursive: true });
    await writeFile(path.join(gazette, name), textPdf([[`Issue ${index + 1}`, "Mr Harrington of Cork spoke"]]));
  }
  await runCli(home, ["folder", "set", work]);
  libraryId = JSON.parse((await runCli(home, ["library", "add", gazette, "--json"])).stdout).id;
  answers = path.join(home.root, "question-answers");
  await writeFile(answers, "");
  app = await startOnLibrary(home, { QUILLMARK_TEST_CONFIRM: answers });
});

after(async () => {
  await app?.close();
});

test("groups made on the Groups tab and from the browser, and files added to a range of groups with Shift-click", async () => {
  const page = await app.page();
  await clickButton(page, "Groups");
  await textOf(page, ".groups-tab .library-empty");
  await clickButton(page, "New Group");
  const field = await page.waitForSelector('.group-new input[placeholder="Group name…"]');
  await field.type("Harrington family");
  await field.press("Enter");
  await page.waitForSelector(`xpath///button[@title="Open group" and normalize-space(.)="Harrington family"]`);
  for (const name of ["Court case", "Cork", "Obituaries"]) await runCli(home, ["groups", "create", name]);

  // The browser's selection: a file, then Shift-click on the next one.
  await (await page.waitForSelector('[role="tab"][data-tab="library"]')).click();
  await (await page.waitForSelector("xpath///button[contains(@class,'library-name')][normalize-space(.)='Gazette']")).click();
  await (await page.waitForSelector(`xpath///button[contains(@class,"browser-name")][normalize-space(.)="1890"]`)).click();
  const check = (name) => page.waitForSelector(`xpath///li[contains(@class,"browser-row")][.//button[normalize-space(.)="${name}"]]//input[@type="checkbox"]`);
  await (await check("Issue 1.pdf")).click();
  await page.keyboard.down("Shift");
  await (await check("Issue 2.pdf")).click();
  await page.keyboard.up("Shift");
  await clickButton(page, "Add 2 to group");
  await until(app, async () => (await page.$$(".group-choice")).length === 4, "the dialog to list the four groups");
  assert.equal(await textOf(page, ".group-dialog-files"), "2 files selected");
  const name = await page.waitForSelector('input[placeholder="New group name…"]');
  await name.type("Letters");
  await name.press("Enter");
  await until(app, async () => (await groupFiles("Letters")).length === 2, "Letters made with both files");

  const choice = (name) => page.waitForSelector(`xpath///button[contains(@class,"group-choice")][not(@disabled)][.//span[normalize-space(.)="${name}"]]`);
  const countOf = (name) => textOf(page, `xpath///button[contains(@class,"group-choice")][.//span[normalize-space(.)="${name}"]]//span[contains(@class,"group-choice-count")]`);
  await (await choice("Harrington family")).click();
  await page.keyboard.down("Shift");
  await (await choice("Cork")).click();
  await page.keyboard.up("Shift");
  await until(app, async () => (await groupFiles("Cork")).length === 2, "Cork to hold both files");
  assert.deepEqual(await groupFiles("Court case"), [FILES[0], FILES[1]]);
  assert.deepEqual(await groupFiles("Obituaries"), []);
  await until(app, async () => (await countOf("Cork")) === "2 files", "the dialog to show Cork with both files");
  await inBothThemes(page, "groups-add-dialog");

  // The clicked group holds both now, so the click takes them out of it, and of it alone.
  await (await choice("Court case")).click();
  await until(app, async () => (await groupFiles("Court case")).length === 0, "Court case to lose the files");
  assert.equal(await countOf("Harrington family"), "2 files");
  await page.keyboard.press("Escape");
  await until(app, async () => (await storeValue(page, (state) => state.libraryAddToGroupTarget)) === null, "the dialog to close");
  await page.waitForSelector(`xpath///li[contains(@class,"browser-row")][.//button[normalize-space(.)="Issue 1.pdf"]]//span[contains(@class,"group-dots")]`);
  await inBothThemes(page, "groups-browser-dots");
});

test("the search results show each file's group dots", async () => {
  const page = await app.page();
  await (await page.waitForSelector("button[title='Back to library list']")).click();
  const box = await page.waitForSelector('input[aria-label="Search the Library"]:not([disabled])');
  await box.type("Harrington");
  await box.press("Enter");
  await until(app, async () => (await page.$$(".result-row:not(.is-loading)")).length === 3, "three results");
  const dotsOf = (name) =>
    page.$$eval(".result-row", (rows, name) => {
      const row = rows.find((candidate) => candidate.querySelector(".result-name")?.textContent?.startsWith(name));
      const dots = row?.querySelector(".group-dots");
      return dots ? { count: dots.querySelectorAll(".group-dot").length, title: dots.getAttribute("title") } : null;
    }, name);
  await until(app, async () => (await dotsOf("Issue 1.pdf")) !== null, "the dots of Issue 1");
  assert.deepEqual(await dotsOf("Issue 1.pdf"), { count: 3, title: "Harrington family, Cork, Letters" });
  assert.equal(await dotsOf("Issue 3.pdf"), null);
  await inBothThemes(page, "groups-search-dots");
});

test("a file opens in the viewer from its group", async () => {
  const page = await app.page();
  await (await page.waitForSelector('[role="tab"][data-tab="groups"]')).click();
  await (await page.waitForSelector(`xpath///button[@title="Open group" and normalize-space(.)="Harrington family"]`)).click();
  await page.waitForSelector(".group-member");
  const rows = await page.$$eval(".group-member", (members) => members.map((member) => member.textContent));
  assert.deepEqual(rows, ["Issue 1.pdfGazette · 1890×", "Issue 2.pdfGazette · 1890×"]);
  await inBothThemes(page, "groups-group-view");
  await (await page.waitForSelector('.group-member-open[title="Open file"]')).click();
  await until(app, async () => (await storeValue(page, (state) => state.view)) === "library-doc", "the viewer to open");
  const opened = await storeValue(page, (state) => state.libraryViewerTarget);
  assert.deepEqual(opened, { ...target(FILES[0]), pageNumber: 1 });
  const add = await page.waitForSelector('.group-add-button[title="In 3 groups. Click to manage."]');
  assert.equal(await add.evaluate((button) => button.querySelectorAll(".group-dot").length), 3);
  await inBothThemes(page, "groups-viewer");
  await add.click();
  assert.equal(await textOf(page, ".group-dialog-files"), "Issue 1.pdf");
  await page.keyboard.press("Escape");
});

test("a group is recoloured, renamed and, once the question is accepted, deleted", async () => {
  const page = await app.page();
  await page.evaluate(() => window.__qmStore.setState({ view: "library", libraryTab: "groups" }));
  const row = (name) => `xpath///li[contains(@class,"group-row")][.//button[@title="Open group" and normalize-space(.)="${name}"]]`;
  await (await page.waitForSelector(`${row("Obituaries")}//button[@title="Change color"]`)).click();
  await (await page.waitForSelector('.group-color-swatch[title="#0090FF"]')).click();
  const colorOf = async (name) => JSON.parse((await runCli(home, ["groups", "--json"])).stdout.split("\n").find((line) => line.includes(`"name":"${name}"`))).color;
  await until(app, async () => (await colorOf("Obituaries")) === "#0090FF", "the new colour stored");

  await (await page.waitForSelector(`${row("Obituaries")}//button[@title="Rename"]`)).click();
  const field = await page.waitForSelector('.group-row input[aria-label="Group name"]');
  await field.click({ clickCount: 3 });
  await field.type("Obituaries 1890");
  await field.press("Enter");
  // Polled from here, as the other waits of this file are: waiting inside the page missed the
  // renamed row now and then on a loaded machine.
  await until(app, async () => (await page.$$(row("Obituaries 1890"))).length === 1, "the renamed row");

  const asked = "Original files are not affected. Only the group and its references are removed.";
  const names = async () => (await runCli(home, ["groups"])).stdout.split("\n").filter(Boolean).map((line) => line.split("\t")[1]);
  const deleteButton = () => page.waitForSelector(`${row("Court case")}//button[@title="Delete group"]`);
  await answerQuestions(answers, [false]);
  await (await deleteButton()).click();
  await until(app, async () => (await askedQuestions(answers)).length === 1, "the question asked");
  assert.deepEqual(await askedQuestions(answers), [asked]);
  assert.ok((await names()).includes("Court case"), "declining keeps the group");
  await answerQuestions(answers, [true]);
  await (await deleteButton()).click();
  await until(app, async () => (await logLines(page)).includes('success: Deleted group "Court case"'), "the deletion logged");
  assert.deepEqual(await names(), ["Harrington family", "Cork", "Obituaries 1890", "Letters"]);
});
