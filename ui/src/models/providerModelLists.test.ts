import { describe, expect, it, vi } from "vitest";

import type { PickerModel } from "../bootstrap/commands";
import type { ProviderId } from "../state/types";
import { ProviderModelLists } from "./providerModelLists";

const named = (name: string): PickerModel => ({ name, provider: "google", status: "success", input_cost: 1, output_cost: 1, value: 5 });

/** A fetch whose replies the test releases one by one, in any order. */
function heldFetches() {
  const pending: { provider: ProviderId; resolve: (models: PickerModel[]) => void; reject: (e: Error) => void }[] = [];
  const fetch = vi.fn(
    (provider: ProviderId) => new Promise<PickerModel[]>((resolve, reject) => pending.push({ provider, resolve, reject })),
  );
  return { fetch, pending };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("provider model lists", () => {
  it("keeps the newer list when a reply from before a refresh arrives late", async () => {
    const { fetch, pending } = heldFetches();
    const lists = new ProviderModelLists(fetch);
    const told = vi.fn();
    lists.subscribe("google", told);
    lists.refresh();
    expect(fetch).toHaveBeenCalledTimes(2);

    pending[1].resolve([named("gemini-new")]);
    await flush();
    pending[0].resolve([named("gemini-old")]);
    await flush();
    expect(lists.get("google").map((m) => m.name)).toEqual(["gemini-new"]);
    expect(told).toHaveBeenCalledTimes(1);
  });

  it("asks again after a failure instead of keeping an empty list", async () => {
    const { fetch, pending } = heldFetches();
    const lists = new ProviderModelLists(fetch);
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    const stop = lists.subscribe("openai", () => {});
    pending[0].reject(new Error("OperationError: busy"));
    await flush();
    expect(lists.get("openai")).toEqual([]);
    expect(logged).toHaveBeenCalledTimes(1);
    stop();

    lists.subscribe("openai", () => {});
    pending[1].resolve([named("gpt-5.4")]);
    await flush();
    expect(lists.get("openai").map((m) => m.name)).toEqual(["gpt-5.4"]);
    logged.mockRestore();
  });

  it("refreshes only the providers in use and forgets the others", async () => {
    const { fetch, pending } = heldFetches();
    const lists = new ProviderModelLists(fetch);
    const stop = lists.subscribe("anthropic", () => {});
    lists.subscribe("google", () => {});
    pending.forEach((p) => p.resolve([named(`${p.provider}-1`)]));
    await flush();
    stop();
    lists.refresh();
    expect(fetch.mock.calls.map(([provider]) => provider)).toEqual(["anthropic", "google", "google"]);
    expect(lists.get("anthropic")).toEqual([]);
    expect(lists.get("google").map((m) => m.name)).toEqual(["google-1"]);
  });
});
