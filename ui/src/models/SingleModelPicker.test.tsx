// @vitest-environment jsdom
import { useState } from "react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { click, connectFakeHost, type FakeHost, model, type Mounted, mount, press, settle, typeText } from "./pickerTestKit";
import { SingleModelPicker } from "./SingleModelPicker";
import { forgetProviderModelLists } from "./useProviderModels";

let host: FakeHost;
let shown: Mounted | null = null;
const changes = vi.fn();

function Harness({ initial }: { initial: string }) {
  const [value, setValue] = useState(initial);
  return (
    <SingleModelPicker
      provider="openai"
      value={value}
      onChange={(next) => {
        changes(next);
        setValue(next);
      }}
    />
  );
}

async function show(initial: string): Promise<Mounted> {
  shown = await mount(<Harness initial={initial} />);
  await settle();
  return shown;
}

beforeAll(async () => {
  host = await connectFakeHost();
});

afterEach(() => {
  shown?.unmount();
  shown = null;
  forgetProviderModelLists();
  changes.mockClear();
});

describe("single-model picker", () => {
  const list = [model("gpt-5.4", 8.9), model("gpt-4o", null), model("gpt-6.1-terra", 9.4)];

  it("opens on the whole list by value and filters only once the user types", async () => {
    host.lists.openai = list;
    const picker = await show("gpt-5.4");
    expect(picker.input().value).toBe("gpt-5.4");
    press(picker.input(), "ArrowDown");
    expect(picker.rows()).toEqual(["gpt-6.1-terra", "gpt-5.4", "gpt-4o"]);
    expect(picker.container.querySelector('[aria-selected="true"]')?.getAttribute("data-model")).toBe("gpt-5.4");

    typeText(picker.input(), "gpt-");
    expect(picker.rows()).toHaveLength(3);
    expect(picker.text()).toContain('Press Enter to use "gpt-" as custom model');
    typeText(picker.input(), "terra");
    press(picker.input(), "ArrowDown", "Enter");
    expect(changes).toHaveBeenLastCalledWith("gpt-6.1-terra");
    expect(picker.rows()).toEqual([]);
    expect(picker.input().value).toBe("gpt-6.1-terra");
  });

  it.each([
    ["Escape", (picker: Mounted) => press(picker.input(), "Escape")],
    ["a click outside", () => click(document.body)],
  ])("%s puts the field back to the model in use", async (_case, leave) => {
    host.lists.openai = list;
    const picker = await show("gpt-5.4");
    click(picker.input());
    typeText(picker.input(), "claude");
    expect(picker.input().value).toBe("claude");
    leave(picker);
    expect(picker.input().value).toBe("gpt-5.4");
    expect(picker.rows()).toEqual([]);
    expect(changes).not.toHaveBeenCalled();
  });

  it("uses typed text that matches nothing as a custom model", async () => {
    host.lists.openai = list;
    const picker = await show("gpt-5.4");
    click(picker.input());
    typeText(picker.input(), "ft:gpt-4o:my-org");
    expect(picker.text()).toContain("Use custom model: ft:gpt-4o:my-org");
    press(picker.input(), "Enter");
    expect(changes).toHaveBeenLastCalledWith("ft:gpt-4o:my-org");
  });

  it("says no models found when the provider has none", async () => {
    host.lists.openai = [];
    const picker = await show("");
    expect(picker.input().placeholder).toBe("Select or type a model...");
    click(picker.input());
    expect(picker.text()).toContain("No models found");
  });
});
