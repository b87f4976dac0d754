// The automatic update check of the real app against a loopback update host: 8 s after the
// window starts it finds a newer version, asks "Update available", and "Later" leaves the app
// running with nothing downloaded.

import assert from "node:assert/strict";
import http from "node:http";
import path from "node:path";
import { writeFile } from "node:fs/promises";
import { after, before, test } from "node:test";

import { answerQuestions, askedQuestions, hostCommand, makeHome, startApp, until } from "./harness.mjs";

const NEWER = "2099.1.1";

let app;
let page;
let questionAnswers;
let server;

/** An update host that offers NEWER and keeps the paths it was asked for. */
function startUpdateHost() {
  const state = { asked: [] };
  const host = http.createServer((request, response) => {
    state.asked.push(request.url);
    if (request.url !== "/quillmark/latest.json") return response.writeHead(404).end();
    response.writeHead(200, { "content-type": "application/json" });
    const portable = { url: "/quillmark/quillmark-portable.tar.zst", signature: "unused" };
    response.end(JSON.stringify({ version: NEWER, date: "2099-01-01", notes: "Everything", packages: { portable } }));
  });
  return new Promise((resolve) => {
    host.listen(0, "127.0.0.1", () => {
      state.base = `http://127.0.0.1:${host.address().port}`;
      state.close = () => new Promise((done) => host.close(done));
      resolve(state);
    });
  });
}

before(async () => {
  server = await startUpdateHost();
  const home = await makeHome();
  questionAnswers = path.join(home.root, "question-answers");
  await writeFile(questionAnswers, "");
  await answerQuestions(questionAnswers, [false]);
  app = await startApp({ home, env: { QUILLMARK_TEST_CONFIRM: questionAnswers, QUILLMARK_ENDPOINT_UPDATES: server.base } });
  page = await app.page();
});

after(async () => {
  await app?.close();
  await server?.close();
});

test("a newer version is offered once, and Later leaves the app running with nothing downloaded", async () => {
  const { version } = await hostCommand(page, "app_info", {});
  await until(app, async () => (await askedQuestions(questionAnswers)).length > 0, "the update question", 60_000);
  assert.deepEqual(await askedQuestions(questionAnswers), [
    `Quillmark ${NEWER} is available. You have ${version}.  The app will close while it installs, then reopen.`,
  ]);
  assert.deepEqual(server.asked, ["/quillmark/latest.json"]);
  const stored = await hostCommand(page, "local_storage_get", { keys: ["qm-last-update-check"] });
  assert.ok(Math.abs(Number(stored["qm-last-update-check"]) - Date.now()) < 120_000);
  assert.equal(app.exited(), null);
  assert.ok(!app.output().includes("update check failed"), app.output());
});
