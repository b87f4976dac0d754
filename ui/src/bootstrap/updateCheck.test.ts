import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { UpdateOffer } from "./commands";
import { scheduleUpdateCheck, UPDATE_CHECK_DELAY_MS } from "./updateCheck";

const offer: UpdateOffer = { version: "2026.12.20", currentVersion: "2026.12.15", date: "2026-12-20", body: "" };

// A host that offers `reply` and answers the question with `accepted`; it records the commands.
function host(reply: UpdateOffer | null, accepted = false) {
  const calls: string[] = [];
  const invoke = vi.fn(async (command: string) => {
    calls.push(command);
    if (command === "update_check") return reply;
    if (command === "update_ask") return { accepted };
    return null;
  });
  return { bridge: { invoke } as never, calls };
}

describe("scheduled update check", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it.each([
    ["no update", null, false, ["update_check"]],
    ["an update, Later", offer, false, ["update_check", "update_ask"]],
    ["an update, Update Now", offer, true, ["update_check", "update_ask", "update_install"]],
  ])("%s", async (_name, reply, accepted, expected) => {
    const { bridge, calls } = host(reply, accepted);
    scheduleUpdateCheck(bridge, new EventTarget());
    await vi.advanceTimersByTimeAsync(UPDATE_CHECK_DELAY_MS - 1);
    expect(calls).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(calls).toEqual(expected);
  });

  it("skips the check while a run holds the page", async () => {
    const { bridge, calls } = host(offer, true);
    const page = new EventTarget();
    page.addEventListener("beforeunload", (event) => event.preventDefault());
    scheduleUpdateCheck(bridge, page);
    await vi.advanceTimersByTimeAsync(UPDATE_CHECK_DELAY_MS * 2);
    expect(calls).toEqual([]);
  });

  it("logs a failure and asks nothing more", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const invoke = vi.fn(async () => {
      throw new Error("Could not reach the update server");
    });
    scheduleUpdateCheck({ invoke } as never, new EventTarget());
    await vi.advanceTimersByTimeAsync(UPDATE_CHECK_DELAY_MS);
    expect(invoke).toHaveBeenCalledTimes(1);
    expect(error).toHaveBeenCalledWith("[Quillmark] update check failed:", expect.any(Error));
    error.mockRestore();
  });
});
