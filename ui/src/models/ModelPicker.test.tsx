// @vitest-environment jsdom
import { useState } from "react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import type { ProviderId } from "../state/types";
import { ModelPicker } from "./ModelPicker";
import { buttonNamed, click, connectFakeHost, type FakeHost, model, type Mounted, mount, press, settle, typeText } from "./pickerTestKit";
import { forgetProviderModelLists } from "./useProviderModels";

let host: FakeHost;
let shown: Mounted | null = null;
const changes = vi.fn();

function Harness({ provider, initial }: { provider: ProviderId; initial: string[] }) {
  const [values, setValues] = useState(initial);
  return (
    <ModelPicker
      provider={provider}
      values={values}
      onChange={(next) => {
        changes(next);
        setValues(next);
      }}
    />
  );
}

async function show(provider: ProviderId, initial: string[] = []): Promise<Mounted> {
  shown = await mount(<Harness provider={provider} initial={initial} />);
  await settle();
  return shown;
}

const twelve = Array.from({ length: 12 }, (_, i) => model(`vendor/model-${String(i).padStart(2, "0")}`, 9 - i * 0.5));

beforeAll(async () => {
  host = await connectFakeHost();
});

afterEach(() => {
  shown?.unmount();
  shown = null;
  forgetProviderModelLists();
  changes.mockClear();
  host.calls.length = 0;
  host.lists = {};
});

describe("several-models picker", () => {
  it("opens from the keyboard, toggles the highlighted models and closes on Escape", async () => {
    host.lists.openrouter = [model("b/second", 8), model("a/first", 9.5), model("c/unmeasured", null)];
    const picker = await show("openrouter");
    const input = picker.input();
    expect(input.placeholder).toBe("Select model...");

    press(input, "ArrowDown");
    expect(input.placeholder).toBe("Search models...");
    expect(picker.rows()).toEqual(["a/first", "b/second", "c/unmeasured"]);

    press(input, "ArrowDown", "Enter");
    expect(changes).toHaveBeenLastCalledWith(["a/first"]);
    press(input, "ArrowDown", "Enter");
    expect(changes).toHaveBeenLastCalledWith(["a/first", "b/second"]);
    press(input, "Enter"); // the highlight stays on b/second: Enter again takes it out
    expect(changes).toHaveBeenLastCalledWith(["a/first"]);
    // A chosen model moves up among the chosen; the highlight goes with it.
    press(input, "ArrowDown", "Enter");
    expect(picker.rows()).toEqual(["a/first", "c/unmeasured", "b/second"]);
    press(input, "Enter");
    expect(changes).toHaveBeenLastCalledWith(["a/first"]);

    typeText(input, "sec");
    expect(picker.rows()).toEqual(["b/second"]);
    press(input, "Escape");
    expect(input.value).toBe("");
    expect(picker.rows()).toEqual([]);
    expect(input.placeholder).toBe("a/first");
  });

  it("refuses an eleventh model from a click and from the custom row", async () => {
    host.lists.openrouter = twelve;
    const chosen = twelve.slice(0, 10).map((m) => m.name);
    const picker = await show("openrouter", chosen);
    expect(picker.container.querySelector(".model-badge")?.textContent).toBe("10");

    click(picker.input());
    const eleventh = picker.container.querySelector('[data-model="vendor/model-10"]')!;
    expect(eleventh.getAttribute("aria-disabled")).toBe("true");
    click(eleventh);
    typeText(picker.input(), "my-own-model");
    press(picker.input(), "Enter");
    expect(picker.text()).not.toContain("Add custom");
    expect(changes).not.toHaveBeenCalled();

    typeText(picker.input(), "");
    click(picker.container.querySelector('[data-model="vendor/model-03"]')!);
    expect(changes).toHaveBeenLastCalledWith(chosen.filter((name) => name !== "vendor/model-03"));
  });

  it("adds typed text as a custom model and shows it first with the custom tag", async () => {
    host.lists.openrouter = [model("a/first", 9.5)];
    const picker = await show("openrouter");
    click(picker.input());
    typeText(picker.input(), "A/FIRST");
    expect(picker.rows()).toEqual(["a/first"]);
    expect(picker.text()).not.toContain("Add custom");

    typeText(picker.input(), "org/private-model");
    expect(picker.text()).toContain("No models found");
    click(buttonNamed(picker.container, "Add custom: org/private-model"));
    expect(changes).toHaveBeenLastCalledWith(["org/private-model"]);

    typeText(picker.input(), "");
    expect(picker.rows()).toEqual(["org/private-model", "a/first"]);
    const customRow = picker.container.querySelector('[data-model="org/private-model"]')!;
    expect(customRow.textContent).toBe("org/private-modelcustom----");
  });

  it("sorts by a clicked header and reverses on a second click", async () => {
    host.lists.openrouter = [model("b/x", 9, { input_cost: 3 }), model("a/x", 8, { input_cost: 0 }), model("c/x", 7, { input_cost: 1 })];
    const picker = await show("openrouter");
    click(picker.input());
    click(buttonNamed(picker.container, "Model Name"));
    expect(picker.rows()).toEqual(["a/x", "b/x", "c/x"]);
    click(buttonNamed(picker.container, "Model Name↑"));
    expect(picker.rows()).toEqual(["c/x", "b/x", "a/x"]);
    click(buttonNamed(picker.container, "In $/1M"));
    expect(picker.rows()).toEqual(["a/x", "c/x", "b/x"]);
    expect(picker.text()).toContain("Free");
  });

  it("closes and clears the text on a click outside", async () => {
    host.lists.openrouter = [model("a/first", 9.5)];
    const picker = await show("openrouter");
    click(picker.input());
    typeText(picker.input(), "fir");
    expect(picker.rows()).toEqual(["a/first"]);
    click(document.body);
    expect(picker.rows()).toEqual([]);
    expect(picker.input().value).toBe("");
  });

  it("collects typed names for the local server without asking the host for a list", async () => {
    const picker = await show("local");
    const input = picker.input();
    click(input);
    expect(input.placeholder).toBe("Enter model name...");
    expect(picker.text()).toContain("Type a model name and press Enter to add");

    typeText(input, "llava:7b");
    expect(picker.text()).toContain("Add: llava:7b");
    press(input, "Enter");
    typeText(input, "qwen2.5vl");
    press(input, "Enter");
    expect(changes).toHaveBeenLastCalledWith(["llava:7b", "qwen2.5vl"]);
    expect(picker.text()).toContain("Selected models (2)");

    click(buttonNamed(picker.container, "Remove llava:7b"));
    expect(changes).toHaveBeenLastCalledWith(["qwen2.5vl"]);
    click(buttonNamed(picker.container, "Clear all"));
    expect(changes).toHaveBeenLastCalledWith([]);
    expect(host.calls.filter((call) => call.command === "models_picker")).toEqual([]);
  });
});

describe("the provider's model list", () => {
  it("is fetched once for every picker of the window and again when the maintained list changed", async () => {
    host.lists.google = [model("gemini-old", 9)];
    const first = await show("google");
    const second = await mount(<ModelPicker provider="google" values={[]} onChange={() => {}} />);
    await settle();
    expect(host.calls.filter((call) => call.command === "models_picker")).toEqual([{ command: "models_picker", args: { provider: "google" } }]);

    host.lists.google = [model("gemini-new", 9.5), model("gemini-old", 9)];
    host.sendEvent("qm:models", { version: 7 });
    await settle();
    click(first.input());
    expect(first.rows()).toEqual(["gemini-new", "gemini-old"]);
    second.unmount();
  });

  it("stays empty when the host cannot give it, and the picker still takes custom names", async () => {
    const logged = vi.spyOn(console, "error").mockImplementation(() => {});
    const picker = await show("anthropic");
    expect(logged).toHaveBeenCalledWith(expect.stringContaining("anthropic model list"), expect.anything());
    click(picker.input());
    expect(picker.text()).toContain("No models found");
    typeText(picker.input(), "claude-next");
    press(picker.input(), "Enter");
    expect(changes).toHaveBeenLastCalledWith(["claude-next"]);
    logged.mockRestore();
  });
});
