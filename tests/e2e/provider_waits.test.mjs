// Waits between attempts at a page on the real app, against a loopback model server of the
// "local" provider that first says 429 with Retry-After, then fails once, then answers: the
// processing view counts each wait down and the Activity Log says why, instead of a page that
// sits at 0 % with the reason only on the app's standard error.

import assert from "node:assert/strict";
import http from "node:http";
import { writeFile } from "node:fs/promises";
import { after, before, test } from "node:test";

import { clickButton, homeWithLetters, inBothThemes, logLines, startApp, textOf, useLocalServer } from "./harness.mjs";

const RETRY_AFTER_S = 4;

let app;
let page;
let provider;
let letters;
let folderAnswers;

/** Answers in turn: 429 with Retry-After, a 500, then the page. */
function startProvider() {
  let calls = 0;
  const server = http.createServer((request, response) => {
    request.resume();
    request.on("end", () => {
      if (!request.url.endsWith("/chat/completions")) {
        response.writeHead(404).end();
        return;
      }
      calls += 1;
      if (calls === 1) {
        response.writeHead(429, { "content-type": "application/json", "retry-after": String(RETRY_AFTER_S) });
        response.end(JSON.stringify({ error: { message: "Too many requests, slow down" } }));
        return;
      }
      if (calls === 2) {
        response.writeHead(500, { "content-type": "application/json" });
        response.end(JSON.stringify({ error: { message: "model scribe-1 crashed" } }));
        return;
      }
      response.writeHead(200, { "content-type": "application/json" });
      response.end(
        JSON.stringify({
          id: "chatcmpl-1",
          object: "chat.completion",
          model: "scribe-1",
          choices: [{ index: 0, message: { role: "assistant", content: "Dear Sir,\nthe letter reads well." }, finish_reason: "stop" }],
          usage: { prompt_tokens: 900, completion_tokens: 20, total_tokens: 920 },
        }),
      );
    });
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () =>
      resolve({ baseUrl: `http://127.0.0.1:${server.address().port}/v1`, close: () => new Promise((done) => server.close(done)) }),
    );
  });
}

before(async () => {
  provider = await startProvider();
  let home;
  ({ home, letters, folderAnswers } = await homeWithLetters(1));
  app = await startApp({ home, env: { QUILLMARK_TEST_PICK_FOLDER: folderAnswers, QUILLMARK_TEST_HOOKS: "1" } });
  page = await app.page();
  await useLocalServer(app, page, provider.baseUrl);
});

after(async () => {
  await app?.close();
  await provider?.close();
});

test("a rate-limit wait and a back-off are counted down in the processing view and said in the Activity Log", async () => {
  await page.waitForSelector(".drop-zone", { timeout: 60_000 });
  await writeFile(folderAnswers, `${letters}\n`);
  await clickButton(page, "Select Folder");
  await page.waitForSelector('.start-button[data-ready="yes"]', { timeout: 30_000 });
  await page.click(".start-button");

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
