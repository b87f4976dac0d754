import { describe, expect, it } from "vitest";

import { Bridge, type HostChannel } from "./bridge";
import { errorFromHost, HostError } from "./hostError";

// A channel that answers like the host: the reply arrives later, through the signal.
function fakeChannel(answer: (command: string, args: unknown) => { ok: boolean; payload: string }) {
  let onReply: (id: number, ok: boolean, payload: string) => void = () => {};
  let onEvent: (name: string, payload: string) => void = () => {};
  const channel: HostChannel = {
    invoke(id, command, argsJson) {
      const { ok, payload } = answer(command, JSON.parse(argsJson));
      queueMicrotask(() => onReply(id, ok, payload));
    },
    replied: { connect: (handler) => void (onReply = handler) },
    hostEvent: { connect: (handler) => void (onEvent = handler) },
  };
  return { channel, emit: (name: string, payload: string) => onEvent(name, payload) };
}

describe("errorFromHost", () => {
  it.each([
    ["DataError: the page image could not be read", "DataError", "the page image could not be read"],
    ["NotSupportedError: no language", "NotSupportedError", "no language"],
    ["OperationError: multi\nline", "OperationError", "multi\nline"],
    ["plain failure", "Error", "plain failure"],
    ["dataError: lower case is not a name", "Error", "dataError: lower case is not a name"],
  ])("%s", (text, name, message) => {
    const error = errorFromHost(text);
    expect(error.name).toBe(name);
    expect(error.message).toBe(message);
    expect(error instanceof HostError).toBe(name !== "Error");
  });
});

describe("Bridge", () => {
  it("matches replies to their requests when they come back out of order", async () => {
    const { channel } = fakeChannel((_command, args) => ({
      ok: true,
      payload: JSON.stringify({ version: String((args as { n?: number }).n ?? 0), window: "win-1" }),
    }));
    const bridge = new Bridge(channel);
    const replies = await Promise.all([
      bridge.invoke("app_info", { n: 1 } as never),
      bridge.invoke("app_info", { n: 2 } as never),
    ]);
    expect(replies.map((r) => r.version)).toEqual(["1", "2"]);
  });

  it("turns a failure text into a named error", async () => {
    const { channel } = fakeChannel(() => ({ ok: false, payload: "DataError: broken" }));
    await expect(new Bridge(channel).invoke("app_info", {})).rejects.toMatchObject({
      name: "DataError",
      message: "broken",
    });
  });

  it("says the bridge is unavailable outside the host", async () => {
    await expect(new Bridge(null).invoke("app_info", {})).rejects.toThrow(
      "Native bridge unavailable (op: app_info)",
    );
  });

  it("delivers events to subscribers until they unsubscribe", () => {
    const { channel, emit } = fakeChannel(() => ({ ok: true, payload: "{}" }));
    const bridge = new Bridge(channel);
    const seen: unknown[] = [];
    const stop = bridge.onHostEvent("qm:saved", (payload) => seen.push(payload));
    emit("qm:saved", JSON.stringify({ name: "a.pdf", folder: "/tmp" }));
    emit("other", "{}");
    stop();
    emit("qm:saved", "{}");
    expect(seen).toEqual([{ name: "a.pdf", folder: "/tmp" }]);
  });
});
