// Loopback fakes of the providers' batch APIs for end-to-end tests: Anthropic's Message Batches
// (the key must be "sk-ant-test") and Gemini's batch mode (the key must be "g-test"). Jobs stay
// in progress until the test ends them (endAll), then each request answers with a short
// letter; cancelled Anthropic batches answer "canceled" for every request.

import http from "node:http";

/**
 * Serves `handle({ request, body, url, base, send })` on a free loopback port, each request once
 * its body is in; `batches` is the fake's map of jobs, which the test's controls act on.
 */
function serveFake(batches, handle) {
  let base = "";
  const server = http.createServer((request, response) => {
    let body = "";
    request.on("data", (chunk) => (body += chunk));
    request.on("end", () => {
      const send = (status, value, headers = {}) => {
        response.writeHead(status, { "content-type": "application/json", ...headers });
        response.end(typeof value === "string" ? value : JSON.stringify(value));
      };
      handle({ request, body, url: new URL(request.url, base), base, send });
    });
  });
  return new Promise((resolve) => {
    server.listen(0, "127.0.0.1", () => {
      base = `http://127.0.0.1:${server.address().port}`;
      resolve({
        baseUrl: base,
        batchCount: () => batches.size,
        endAll: () => batches.forEach((batch) => (batch.ended = true)),
        close: () => new Promise((done) => server.close(done)),
      });
    });
  });
}

export function startBatchProvider() {
  const batches = new Map();
  const batchReply = (batch, base) => ({
    id: batch.id,
    type: "message_batch",
    processing_status: batch.ended ? "ended" : "in_progress",
    request_counts: {
      processing: batch.ended ? 0 : batch.ids.length,
      succeeded: batch.ended && !batch.cancelled ? batch.ids.length : 0,
      errored: 0,
      canceled: batch.cancelled ? batch.ids.length : 0,
      expired: 0,
    },
    results_url: batch.ended ? `${base}/v1/messages/batches/${batch.id}/results` : null,
  });
  const result = (id, n) => ({
    custom_id: id,
    result: {
      type: "succeeded",
      message: {
        id: `msg_${id}`,
        type: "message",
        role: "assistant",
        model: "claude-scribe",
        content: [{ type: "text", text: `Dear Sir,\nletter ${n} came back from the batch.\nYours faithfully` }],
        stop_reason: "end_turn",
        usage: { input_tokens: 1200, output_tokens: 40 },
      },
    },
  });
  return serveFake(batches, ({ request, body, url, base, send }) => {
    if (request.headers["x-api-key"] !== "sk-ant-test") return send(401, { type: "error", error: { type: "authentication_error", message: "invalid x-api-key" } });
    const match = url.pathname.match(/^\/v1\/messages\/batches(?:\/([a-z0-9_]+))?(\/results|\/cancel)?$/);
    if (!match) return send(404, { type: "error", error: { type: "not_found_error", message: url.pathname } });
    const [, id, tail] = match;
    if (request.method === "POST" && !id) {
      const batch = { id: `msgbatch_${batches.size + 1}`, ids: JSON.parse(body).requests.map((line) => line.custom_id), ended: false };
      batches.set(batch.id, batch);
      return send(200, batchReply(batch, base));
    }
    const batch = batches.get(id);
    if (!batch) return send(404, { type: "error", error: { type: "not_found_error", message: id } });
    if (request.method === "DELETE") {
      batches.delete(id);
      return send(200, { id, type: "message_batch_deleted" });
    }
    if (tail === "/cancel") {
      batch.cancelled = true;
      batch.ended = true;
      return send(200, batchReply(batch, base));
    }
    if (tail === "/results") return send(200, batch.ids.map((custom, n) => JSON.stringify(batch.cancelled ? { custom_id: custom, result: { type: "canceled" } } : result(custom, n + 1))).join("\n") + "\n", { "content-type": "application/binary" });
    return send(200, batchReply(batch, base));
  });
}

/** Gemini's batch mode: the Files API's resumable upload, batchGenerateContent, the batch's
 * operation (its counters as text, as the API writes them) and the responses file. */
export function startGeminiBatchProvider() {
  const uploads = new Map(); // file name -> request keys
  const batches = new Map(); // "batches/bN" -> { keys, ended, cancelled }
  const operation = (name, batch) => {
    const count = String(batch.keys.length);
    const state = batch.cancelled ? "JOB_STATE_CANCELLED" : batch.ended ? "JOB_STATE_SUCCEEDED" : "JOB_STATE_RUNNING";
    const reply = { name, metadata: { state, batchStats: { requestCount: count, pendingRequestCount: batch.ended ? "0" : count } } };
    if (batch.ended && !batch.cancelled) {
      reply.done = true;
      reply.metadata.batchStats.successfulRequestCount = count;
      reply.response = { responsesFile: `files/out-${name.slice("batches/".length)}` };
    }
    return reply;
  };
  const answer = (key, n) => ({
    key,
    response: {
      candidates: [{ content: { role: "model", parts: [{ text: `Dear Sir,\nletter ${n} came back from Gemini.\nYours faithfully` }] }, finishReason: "STOP" }],
      usageMetadata: { promptTokenCount: 1200, candidatesTokenCount: 40 },
    },
  });
  return serveFake(batches, ({ request, body, url, base, send }) => {
    const upload = url.searchParams.get("upload_id");
    // The upload address the start handed out is the upload's own credential.
    if (!upload && request.headers["x-goog-api-key"] !== "g-test") return send(403, { error: { code: 403, message: "API key not valid.", status: "PERMISSION_DENIED" } });
    if (request.method === "POST" && url.pathname === "/upload/v1beta/files") {
      if (!upload) return send(200, {}, { "x-goog-upload-url": `${base}/upload/v1beta/files?upload_id=u${uploads.size + 1}`, "x-goog-upload-status": "active" });
      const name = `files/in-${upload}`;
      uploads.set(name, body.split("\n").filter((line) => line.trim()).map((line) => JSON.parse(line).key));
      return send(200, { file: { name, mimeType: "application/jsonl", state: "ACTIVE" } }, { "x-goog-upload-status": "final" });
    }
    if (request.method === "POST" && url.pathname.endsWith(":batchGenerateContent")) {
      const keys = uploads.get(JSON.parse(body).batch.input_config.file_name);
      if (!keys) return send(400, { error: { code: 400, message: "input file not found", status: "INVALID_ARGUMENT" } });
      const name = `batches/b${batches.size + 1}`;
      batches.set(name, { keys, ended: false });
      return send(200, operation(name, batches.get(name)));
    }
    const download = url.pathname.match(/^\/download\/v1beta\/files\/out-(b[0-9]+):download$/);
    if (download) {
      const batch = batches.get(`batches/${download[1]}`);
      if (!batch) return send(404, { error: { code: 404, message: "not found" } });
      return send(200, batch.keys.map((key, n) => JSON.stringify(answer(key, n + 1))).join("\n") + "\n", { "content-type": "application/octet-stream" });
    }
    const named = url.pathname.match(/^\/v1beta\/((?:batches|files)\/[A-Za-z0-9-]+)(:cancel)?$/);
    if (!named) return send(404, { error: { code: 404, message: url.pathname } });
    const [, name, cancel] = named;
    if (request.method === "DELETE") {
      batches.delete(name);
      uploads.delete(name);
      return send(200, {});
    }
    const batch = batches.get(name);
    if (!batch) return send(404, { error: { code: 404, message: `${name} not found` } });
    if (cancel) {
      batch.cancelled = true;
      batch.ended = true;
      return send(200, {});
    }
    return send(200, operation(name, batch));
  });
}
