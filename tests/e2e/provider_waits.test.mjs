// Waits between attempts at a page on the real app, against a loopback model server of the
// "local" provider that first says 429 with Retry-After, then fails once, then answers: the
// processing view counts each wait down and the Activity Log says why, instead of a page that
// sits at 0 % with the reason only on the app's standard error.

import assert from "node:assert/strict";
import { after, before, test } from "node:test";

import { homeWithLetters, inBothThemes, logLines, openWindow, queueFolderAndStart, startChatProvider, textOf, useLocalServer } from "./harness.mjs";

const RETRY_AFTER_S = 4;

let app;
let page;
let provider;
let letters;
let folderAnswers;

before(async () => {
  // Answers in turn: 429 with Retry-After, a 500, then the page.
  provider = await startChatProvider((served) =>
    [
      { status: 429, headers: { "retry-after": String(RETRY_AFTER_S) }, message: "Too many requests, slow down" },
      { status: 500, message: "model scribe-1 crashed" },
    ][served - 1] ?? "Dear Sir,\nthe letter reads well.",
  );
  let home;
  ({ home, letters, folderAnswers } = await homeWithLetters(1));
  ({ app, page } = await openWindow(home, { QUILLMARK_TEST_PICK_FOLDER: folderAnswers }));
  await useLocalServer(app, page, provider.baseUrl);
});

after(async () => {
  await app?.close();
  await provider?.close();
});

test("a rate-limit wait and a back-off are counted down in the processing view and said in the Activity Log", async () => {
  await queueFolderAndStart(page, folderAnswers, letters, 1);

  const notice = await page.waitForSelector(".processing-view .progress-wait", { timeout: 30_000 });
  assert.match(
    await notice.evaluate((node) => node.textContent),
    new RegExp(`^Waiting ${RETRY_AFTER_S} s: the provider asked us to slow down · letter1\\.png · \\d s left$`),
  );
  await inBothThemes(page, "processing-rate-limit-wait");
  await page.waitForFunction(() => /before trying again/.test(document.querySelector(".progress-wait")?.textContent ?? ""), { timeout: 30_000 });

  await page.waitForSelector(".results-screen", { timeout: 60_000 });
  assert.equal(await textOf(page, ".results-head h1"), "Transcription Complete");
  const lines = await logLines(page);
  assert.ok(lines.includes(`warning: Waiting ${RETRY_AFTER_S} s: the provider asked us to slow down`), lines.join("\n"));
  assert.ok(lines.some((line) => /^warning: Waiting 2 s before trying again: .*crashed/.test(line)), lines.join("\n"));
});
