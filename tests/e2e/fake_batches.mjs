// A loopback fake of Anthropic's Message Batches API for end-to-end tests: batches stay in
// progress until the test ends them (endAll), then each request answers with a short letter;
// cancelled batches answer "canceled" for every request. The key must be "sk-ant-test".

import http from "node:http";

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
  let base = "";
  const server = http.createServer((request, response) => {
    let body = "";
    request.on("data", (chunk) => (body += chunk));
    request.on("end", () => {
      const send = (status, value, type = "application/json") => {
        response.writeHead(status, { "content-type": type });
        response.end(typeof value === "string" ? value : JSON.stringify(value));
      };
      if (request.headers["x-api-key"] !== "sk-ant-test") return send(401, { type: "error", error: { type: "authentication_error", message: "invalid x-api-key" } });
      const url = new URL(request.url, base);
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
      if (tail === "/results") return send(200, batch.ids.map((custom, n) => JSON.stringify(batch.cancelled ? { custom_id: custom, result: { type: "canceled" } } : result(custom, n + 1))).join("\n") + "\n", "application/binary");
      return send(200, batchReply(batch, base));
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
