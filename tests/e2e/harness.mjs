// Starts the real Quillmark desktop app offscreen, with its own HOME and app-data folders and
// a free remote-debugging port, and attaches puppeteer-core to its web views. Every process
// started here is ended by close(), and also when the test process exits for any reason.
// Also the helpers the tests share: quillmark-cli and the host settings of a home, waiting,
// buttons, the window store, the host's native questions and screenshots in both themes.

import { execFile, spawn } from "node:child_process";
import { mkdtemp, mkdir, readFile, rm, writeFile } from "node:fs/promises";
import http from "node:http";
import net from "node:net";
import os from "node:os";
import path from "node:path";
import { promisify } from "node:util";
import puppeteer from "puppeteer-core";

import { letterScan } from "./png.mjs";

const START_TIMEOUT_MS = 90_000;
const POLL_MS = 200;
const running = new Set();

process.on("exit", () => {
  for (const child of running) killGroup(child, "SIGKILL");
});
for (const signal of ["SIGINT", "SIGTERM"]) {
  process.on(signal, () => process.exit(1));
}

function killGroup(child, signal) {
  try {
    process.kill(-child.pid, signal);
  } catch {
    // already gone
  }
}

export function appBinary() {
  const bin = process.env.QUILLMARK_BIN;
  if (!bin) throw new Error("QUILLMARK_BIN must name the quillmark binary (ctest sets it)");
  return bin;
}

export function cliBinary() {
  const bin = process.env.QUILLMARK_CLI;
  if (!bin) throw new Error("QUILLMARK_CLI must name quillmark-cli (ctest sets it)");
  return bin;
}

/** Runs quillmark-cli in a home from makeHome; resolves to { stdout, stderr }, rejects on failure. */
export async function runCli(home, args) {
  return promisify(execFile)(cliBinary(), args, { env: { ...process.env, ...home.env } });
}

/** Where the app keeps its host settings for this home, as quillmark-cli reports it. */
export async function hostSettingsFile(home) {
  const { stdout } = await runCli(home, ["paths", "--json"]);
  const file = Object.entries(JSON.parse(stdout)).find(([key]) => /settings/i.test(key))?.[1];
  if (!file) throw new Error(`no settings file in ${stdout}`);
  return file;
}

/** Gives a home host settings (for example { saveFolder }) before its app starts. */
export async function writeHostSettings(home, settings) {
  const file = await hostSettingsFile(home);
  await mkdir(path.dirname(file), { recursive: true });
  await writeFile(file, JSON.stringify(settings));
}

export async function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.unref();
    server.on("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** A fresh home for one app: HOME and the XDG folders inside a temporary folder. */
export async function makeHome() {
  const root = await mkdtemp(path.join(os.tmpdir(), "quillmark-e2e-"));
  const env = {
    HOME: root,
    XDG_CONFIG_HOME: path.join(root, ".config"),
    XDG_DATA_HOME: path.join(root, ".local", "share"),
    XDG_CACHE_HOME: path.join(root, ".cache"),
    XDG_RUNTIME_DIR: path.join(root, "run"),
  };
  for (const folder of Object.values(env)) await mkdir(folder, { recursive: true, mode: 0o700 });
  return { root, env };
}

/** A fresh home whose working folder "Quillmark" is set through quillmark-cli. */
export async function homeWithWorkingFolder() {
  const home = await makeHome();
  await mkdir(path.join(home.root, "Quillmark"), { recursive: true });
  await runCli(home, ["folder", "set", path.join(home.root, "Quillmark")]);
  return home;
}

/**
 * A fresh home whose working folder is set through quillmark-cli, with a folder "Letters" of
 * `count` letter scans and empty answers files for the host's folder picker and its questions.
 */
export async function homeWithLetters(count) {
  const home = await makeHome();
  const working = path.join(home.root, "Quillmark");
  const letters = path.join(home.root, "Letters");
  for (const folder of [working, letters]) await mkdir(folder, { recursive: true });
  for (let n = 1; n <= count; n++) await writeFile(path.join(letters, `letter${n}.png`), letterScan(n));
  await runCli(home, ["folder", "set", working]);
  const folderAnswers = path.join(home.root, "folder-answers");
  const questionAnswers = path.join(home.root, "question-answers");
  for (const answers of [folderAnswers, questionAnswers]) await writeFile(answers, "");
  return { home, working, letters, folderAnswers, questionAnswers };
}

/**
 * Starts the app. Options: args (command line), env (extra variables), home (from makeHome,
 * kept after close when given; otherwise a fresh one is made and removed).
 */
export async function startApp({ args = [], env = {}, home } = {}) {
  const ownHome = !home;
  const usedHome = home ?? (await makeHome());
  const port = await freePort();
  const child = spawn(appBinary(), args, {
    env: {
      ...process.env,
      ...usedHome.env,
      QT_QPA_PLATFORM: "offscreen",
      QTWEBENGINE_DISABLE_SANDBOX: "1",
      QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
      QTWEBENGINE_CHROMIUM_FLAGS: "--disable-gpu --disable-background-networking --no-first-run",
      // The app checks the maintained model list when it starts; a test that does not serve one
      // gets a refused connection at once instead of a request to the real host.
      QUILLMARK_ENDPOINT_CONFIG: "http://127.0.0.1:9",
      // Likewise the update check, 8 s after each window starts.
      QUILLMARK_ENDPOINT_UPDATES: "http://127.0.0.1:9",
      ...env,
    },
    detached: true,
    stdio: ["ignore", "pipe", "pipe"],
  });
  running.add(child);
  let output = "";
  child.stdout.on("data", (chunk) => (output += chunk));
  child.stderr.on("data", (chunk) => (output += chunk));
  let exited = null;
  child.on("exit", (code, signal) => {
    exited = { code, signal };
    running.delete(child);
  });

  const app = {
    process: child,
    home: usedHome,
    port,
    output: () => output,
    exited: () => exited,
    browser: null,
    /** The page of the window whose title or URL matches, waiting until it has loaded. */
    async page(index = 0) {
      const deadline = Date.now() + START_TIMEOUT_MS;
      while (Date.now() < deadline) {
        const pages = (await app.browser.pages()).filter((p) => p.url().startsWith("quillmark://"));
        if (pages.length > index) return pages[index];
        await sleep(POLL_MS);
      }
      throw new Error(`no window page ${index} appeared\n${output}`);
    },
    async close() {
      if (app.browser) await app.browser.disconnect().catch(() => {});
      if (!exited) {
        killGroup(child, "SIGTERM");
        const deadline = Date.now() + 10_000;
        while (!exited && Date.now() < deadline) await sleep(50);
        if (!exited) killGroup(child, "SIGKILL");
      }
      running.delete(child);
      if (ownHome) await rm(usedHome.root, { recursive: true, force: true });
    },
  };

  try {
    await waitForDevTools(port, () => exited, () => output);
    app.browser = await puppeteer.connect({
      browserURL: `http://127.0.0.1:${port}`,
      defaultViewport: null,
      protocolTimeout: 60_000,
    });
  } catch (error) {
    await app.close();
    throw error;
  }
  return app;
}

async function waitForDevTools(port, exited, output) {
  const deadline = Date.now() + START_TIMEOUT_MS;
  while (Date.now() < deadline) {
    if (exited()) throw new Error(`quillmark exited early (${JSON.stringify(exited())})\n${output()}`);
    try {
      const reply = await fetch(`http://127.0.0.1:${port}/json/version`);
      if (reply.ok) return;
    } catch {
      // not listening yet
    }
    await sleep(POLL_MS);
  }
  throw new Error(`quillmark did not open its debugging port in time\n${output()}`);
}

/** Text of the first element matching the selector, waiting for it to appear. */
export async function textOf(page, selector) {
  const element = await page.waitForSelector(selector, { timeout: 30_000 });
  return element.evaluate((node) => node.textContent ?? "");
}

/** Keeps a picture of the page as {name}.png in QUILLMARK_SCREENSHOTS, when that is set. */
export async function screenshot(page, name) {
  const shots = process.env.QUILLMARK_SCREENSHOTS;
  if (!shots) return;
  await mkdir(shots, { recursive: true });
  await page.screenshot({ path: path.join(shots, `${name}.png`) });
}

/**
 * Polls `check` until it is true. On timeout the error names `what` and ends with the tail of
 * the app's output, which usually says why.
 */
export async function until(app, check, what, timeout = 30_000) {
  const deadline = Date.now() + timeout;
  while (Date.now() < deadline) {
    if (await check()) return;
    await sleep(100);
  }
  throw new Error(`timed out waiting for ${what}\n${app.output().slice(-3000)}`);
}

/**
 * Clicks the button whose whole text is `text`, waiting for it to appear. With `within`, only a
 * button inside an element of that class counts.
 */
export async function clickButton(page, text, { within } = {}) {
  const scope = within ? `xpath/.//*[contains(@class,"${within}")]` : "xpath/.";
  const button = await page.waitForSelector(`${scope}//button[normalize-space(.)="${text}"]`, { timeout: 30_000 });
  await button.click();
}

// Colours ease between themes; the pictures are taken once they have settled.
const THEME_SETTLE_MS = 400;

/** Starts the app on `home` with the test hooks (and `env`), waits for its store and shows the Library tab. */
export async function startOnLibrary(home, env = {}) {
  const app = await startApp({ home, env: { QUILLMARK_TEST_HOOKS: "1", ...env } });
  const page = await app.page();
  await page.waitForFunction(() => Boolean(window.__qmStore), { timeout: 60_000 });
  await clickButton(page, "Library");
  return app;
}

/** Starts the app on `home` with the test hooks (and `env`) in a 1400×900 window and waits for its store. */
export async function openWindow(home, env = {}) {
  const app = await startApp({ home, env: { QUILLMARK_TEST_HOOKS: "1", ...env } });
  const page = await app.page();
  await page.setViewport({ width: 1400, height: 900 });
  await page.waitForFunction(() => Boolean(window.__qmStore), { timeout: 60_000 });
  return { app, page };
}

/** Keeps pictures {name}-light and {name}-dark of the page, then leaves it in the light theme. */
export async function inBothThemes(page, name) {
  for (const scheme of ["light", "dark"]) {
    await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: scheme }]);
    await sleep(THEME_SETTLE_MS);
    await screenshot(page, `${name}-${scheme}`);
  }
  await page.emulateMediaFeatures([{ name: "prefers-color-scheme", value: "light" }]);
}

/**
 * What `read` returns for the state of the page's window store. `read` runs in the page, so it
 * can use nothing from the test around it.
 */
export function storeValue(page, read) {
  return page.evaluate(`(${read})(window.__qmStore.getState())`);
}

/** The window's log, one "level: message" line per entry. */
export function logLines(page) {
  return storeValue(page, (state) => state.logs.map((entry) => `${entry.level}: ${entry.message}`));
}

/**
 * Queues answers to the host's native questions (true accepts), for the app started with
 * QUILLMARK_TEST_CONFIRM=`answersFile`, and forgets the questions asked so far.
 */
export async function answerQuestions(answersFile, answers) {
  await writeFile(`${answersFile}.asked`, "");
  await writeFile(answersFile, answers.map((yes) => (yes ? "yes" : "no")).join("\n"));
}

/** The questions the host asked since answerQuestions. */
export async function askedQuestions(answersFile) {
  return (await readFile(`${answersFile}.asked`, "utf8")).split("\n").filter(Boolean);
}

/** Calls a host command from a page over its bridge, as the interface does. */
export async function hostCommand(page, command, args = {}) {
  return page.evaluate(
    async (command, args) => {
      const channel = await window.__qmHostBridge;
      // Ids far above the interface's own, so replies never cross.
      const id = 1_000_000 + Math.floor(Math.random() * 1_000_000);
      return new Promise((resolve, reject) => {
        channel.replied.connect((replyId, ok, payload) => {
          if (replyId !== id) return;
          if (ok) resolve(payload ? JSON.parse(payload) : null);
          else reject(new Error(payload));
        });
        channel.invoke(id, command, JSON.stringify(args));
      });
    },
    command,
    args,
  );
}

/**
 * Makes the window's store transcribe with the "local" provider at `baseUrl` and model
 * `model`, one worker at a time, and waits until the core has the settings a run reads.
 */
export async function useLocalServer(app, page, baseUrl, model = "scribe-1") {
  await page.waitForFunction(() => Boolean(window.__qmStore), { timeout: 60_000 });
  await page.evaluate(
    (baseUrl, model) => {
      const state = window.__qmStore.getState();
      state.updateSettings({ selectedProvider: "local", threadCount: 1 });
      const local = state.settings.providers.local;
      state.updateProviderConfig("local", { baseUrl, primaryModel: { ...local.primaryModel, model } });
    },
    baseUrl,
    model,
  );
  await until(
    app,
    async () => {
      const stored = (await hostCommand(page, "settings_load")).state?.settings;
      return stored?.selectedProvider === "local" && stored?.providers?.local?.baseUrl === baseUrl;
    },
    "the local server in the stored settings",
  );
}

/** A PDF of these objects, numbered from 1 (the first is the catalog), with its cross-reference table. */
export function pdfFromObjects(objects) {
  let pdf = "%PDF-1.4\n";
  const offsets = objects.map((object, i) => {
    const at = pdf.length;
    pdf += `${i + 1} 0 obj\n${object}\nendobj\n`;
    return at;
  });
  const xref = pdf.length;
  pdf += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const offset of offsets) pdf += `${String(offset).padStart(10, "0")} 00000 n \n`;
  return `${pdf}trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
}

/** A PDF whose pages carry invisible text over nothing, as an OCR layer does: one array of lines per page. */
export function textPdf(pages) {
  const objects = ["<< /Type /Catalog /Pages 2 0 R >>"];
  const kids = pages.map((_, i) => `${4 + 2 * i} 0 R`).join(" ");
  objects.push(`<< /Type /Pages /Kids [${kids}] /Count ${pages.length} >>`);
  objects.push("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  pages.forEach((lines, i) => {
    const content = lines.map((line, n) => `BT /F1 11 Tf 3 Tr 72 ${740 - 14 * n} Td (${line}) Tj ET`).join("\n");
    objects.push(`<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> /Contents ${5 + 2 * i} 0 R >>`);
    objects.push(`<< /Length ${content.length} >>\nstream\n${content}\nendstream`);
  });
  return pdfFromObjects(objects);
}

/** The text of a PDF with `pages` empty pages, small enough to write by hand. */
export function blankPdf(pages) {
  const objects = ["<< /Type /Catalog /Pages 2 0 R >>"];
  const kids = Array.from({ length: pages }, (_, i) => `${4 + i} 0 R`).join(" ");
  objects.push(`<< /Type /Pages /Kids [${kids}] /Count ${pages} >>`, "<< /Length 0 >>\nstream\n\nendstream");
  for (let i = 0; i < pages; i++) objects.push("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 280] /Contents 3 0 R >>");
  return pdfFromObjects(objects);
}

/**
 * The `n`-th chat completion of model "scribe-1", reading `answer`; an answer given as
 * { status, headers, message } is an error reply instead.
 */
function answerChat(response, n, answer) {
  if (typeof answer !== "string") {
    response.writeHead(answer.status, { "content-type": "application/json", ...answer.headers });
    response.end(JSON.stringify({ error: { message: answer.message } }));
    return;
  }
  const body = {
    id: `chatcmpl-${n}`,
    object: "chat.completion",
    model: "scribe-1",
    choices: [{ index: 0, message: { role: "assistant", content: answer }, finish_reason: "stop" }],
    usage: { prompt_tokens: 900, completion_tokens: 20, total_tokens: 920 },
  };
  response.writeHead(200, { "content-type": "application/json" });
  response.end(JSON.stringify(body));
}

/** Serves `onChat(response)` for each chat-completions request on a loopback port; other paths are not found. */
function listenForChats(onChat) {
  const server = http.createServer((request, response) => {
    request.resume();
    request.on("end", () => {
      if (!request.url.endsWith("/chat/completions")) {
        response.writeHead(404).end();
        return;
      }
      onChat(response);
    });
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () =>
      resolve({ baseUrl: `http://127.0.0.1:${server.address().port}/v1`, close: () => new Promise((done) => server.close(done)) }),
    );
  });
}

/**
 * A loopback model server speaking chat completions (the "local" provider's protocol); the
 * n-th request (from 1) is answered with `answer(n)`, after `delayMs`: a text, or
 * { status, headers, message } for an error reply. Resolves to {baseUrl, close}.
 */
export function startChatProvider(answer, { delayMs = 0 } = {}) {
  let served = 0;
  return listenForChats((response) => {
    served += 1;
    const n = served;
    setTimeout(() => answerChat(response, n, answer(n)), delayMs);
  });
}

/**
 * A loopback model server speaking chat completions that answers only when the test lets it:
 * `hold` keeps requests waiting, `release(n)` answers n of them, `open` answers all from now on,
 * `fail` refuses every request until `succeed`. The n-th answer (from 1) reads `answer(n)`.
 */
export function startGatedChatProvider(answer = (served) => `Dear Sir,\nletter ${served} reads well.\nYours faithfully`) {
  const waiting = [];
  let served = 0;
  let openGate = false;
  let failing = false;
  const reply = (response) => {
    if (failing) return answerChat(response, served, { status: 400, message: "model scribe-1 is not loaded" });
    served += 1;
    answerChat(response, served, answer(served));
  };
  const listening = listenForChats((response) => {
    if (openGate) reply(response);
    else waiting.push(response);
  });
  return listening.then((server) => ({
    ...server,
    waitingCount: () => waiting.filter((response) => !response.destroyed).length,
    /** Pages answered so far. */
    served: () => served,
    /** Answers the requests waiting now, up to `count`. */
    release(count = Infinity) {
      let released = 0;
      while (released < count && waiting.length > 0) {
        const response = waiting.shift();
        if (response.destroyed) continue;
        reply(response);
        released += 1;
      }
      return released;
    },
    open() {
      openGate = true;
      this.release();
    },
    hold() {
      openGate = false;
    },
    /** Every request from now on is refused, until `succeed`. */
    fail() {
      failing = true;
      this.open();
    },
    succeed() {
      failing = false;
    },
  }));
}

/** Chooses the local provider at `baseUrl` (model "scribe-1", one page at a time) and waits until it is saved. */
export const useLocalProvider = (app, page, baseUrl) => useLocalServer(app, page, baseUrl);

/** Queues the folder of `count` documents from the New screen's folder picker and starts it (Start unless `start` is given). */
export async function queueFolderAndStart(page, folderAnswers, folder, count, start = () => page.click(".start-button")) {
  await page.waitForSelector(".drop-zone", { timeout: 60_000 });
  await writeFile(folderAnswers, `${folder}\n`);
  await clickButton(page, "Select Folder");
  await page.waitForFunction((count) => document.querySelectorAll(".queue-row").length === count, { timeout: 30_000 }, count);
  await page.waitForSelector('.start-button[data-ready="yes"]', { timeout: 30_000 });
  await start();
}

/** Transcribes the folder `letters` of `count` scans from the New screen, as a user starts a run, until it has finished. */
export async function transcribeFolder(page, folderAnswers, letters, count) {
  await queueFolderAndStart(page, folderAnswers, letters, count);
  await page.waitForSelector("xpath/.//button[normalize-space(.)='Edit Transcriptions']", { timeout: 60_000 });
}
