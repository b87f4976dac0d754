// @vitest-environment jsdom
import { act, useState } from "react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { buttonNamed, click, mount, press, type Mounted } from "../models/pickerTestKit";
import type { SavedPrompt } from "../state/types";
import { CustomParameters } from "./CustomParameters";
import { PromptEditor } from "./PromptEditor";
import type { CustomParameters as Params } from "./customParameters";

let shown: Mounted | null = null;
let state: { text: string; id: string | null; saved: SavedPrompt[] };

beforeAll(() => {
  globalThis.IS_REACT_ACT_ENVIRONMENT = true;
});

afterEach(() => {
  shown?.unmount();
  shown = null;
  vi.restoreAllMocks();
});

function fill(field: HTMLInputElement | HTMLTextAreaElement, text: string) {
  const prototype = field instanceof HTMLTextAreaElement ? HTMLTextAreaElement.prototype : HTMLInputElement.prototype;
  act(() => {
    Object.getOwnPropertyDescriptor(prototype, "value")!.set!.call(field, text);
    field.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

function EditorHarness({ initial }: { initial: typeof state }) {
  const [current, setCurrent] = useState(initial);
  state = current;
  return (
    <PromptEditor
      textInUse={current.text}
      activeId={current.id}
      saved={current.saved}
      use={(text, id) => setCurrent((s) => ({ ...s, text, id }))}
      storeSaved={(saved) => setCurrent((s) => ({ ...s, saved }))}
    />
  );
}

const letters: SavedPrompt = { id: "letters", name: "Letters", text: "Transcribe the letter." };
const ledgers: SavedPrompt = { id: "ledgers", name: "Ledgers", text: "Transcribe the ledger." };

async function showEditor() {
  shown = await mount(<EditorHarness initial={{ text: letters.text, id: "letters", saved: [letters, ledgers] }} />);
  return shown;
}

const box = () => shown!.container.querySelector("textarea") as HTMLTextAreaElement;
const currentRow = () => shown!.container.querySelector(".prompt-row.is-current")?.textContent?.replace(/[✎×●]/g, "").trim();

describe("the prompt editor", () => {
  it("saves edits over the current prompt, which stays in use", async () => {
    await showEditor();
    fill(box(), "Transcribe the letter, keeping line breaks.");
    expect(shown!.text()).toContain("Prompt has been edited. Save to update.");
    click(buttonNamed(shown!.container, "Save Prompt"));
    expect(state.text).toBe("Transcribe the letter, keeping line breaks.");
    expect(state.id).toBe("letters");
    expect(state.saved[0]).toEqual({ ...letters, text: "Transcribe the letter, keeping line breaks." });
    expect(shown!.text()).not.toContain("Prompt has been edited");
  });

  it("deleting the prompt in use keeps its text in use, shown as an unsaved prompt", async () => {
    vi.spyOn(window, "confirm").mockReturnValue(true);
    await showEditor();
    click(shown!.container.querySelectorAll('button[aria-label="Delete prompt"]')[0]);
    expect(window.confirm).toHaveBeenCalledWith('Delete saved prompt "Letters"? The text in the box is not affected.');
    expect(state).toMatchObject({ text: letters.text, id: null, saved: [ledgers] });
    expect(currentRow()).toBe("Unsaved prompt");
  });

  it("Escape closes the naming field without saving; Enter saves the box under the name", async () => {
    await showEditor();
    fill(box(), "A new prompt.");
    click(buttonNamed(shown!.container, "+"));
    let name = shown!.container.querySelector('input[placeholder="Prompt name"]') as HTMLInputElement;
    fill(name, "Draft");
    // The field's removal blurs it before React has drawn the closed state.
    act(() => {
      name.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
      name.dispatchEvent(new FocusEvent("focusout", { bubbles: true }));
    });
    expect(state.saved).toHaveLength(2);

    click(buttonNamed(shown!.container, "+"));
    name = shown!.container.querySelector('input[placeholder="Prompt name"]') as HTMLInputElement;
    fill(name, "  Registers  ");
    press(name, "Enter");
    expect(state.saved.map((prompt) => prompt.name)).toEqual(["Letters", "Ledgers", "Registers"]);
    expect(state.text).toBe("A new prompt.");
    expect(state.id).toBe(state.saved[2].id);
    expect(currentRow()).toBe("Registers");
  });

  it("choosing another prompt over unsaved edits asks first, and a no keeps the edits", async () => {
    const confirm = vi.spyOn(window, "confirm").mockReturnValue(false);
    await showEditor();
    fill(box(), "Half-written edit");
    click(shown!.container.querySelector('button[title="Use \\"Ledgers\\""]')!);
    expect(confirm).toHaveBeenCalledWith("Discard unsaved changes to the prompt?");
    expect(box().value).toBe("Half-written edit");
    expect(state.id).toBe("letters");

    confirm.mockReturnValue(true);
    click(shown!.container.querySelector('button[title="Use \\"Ledgers\\""]')!);
    expect(state).toMatchObject({ text: ledgers.text, id: "ledgers" });
    expect(box().value).toBe(ledgers.text);
  });
});

describe("custom parameter rows", () => {
  let params: Params;
  function ParamsHarness() {
    const [current, setCurrent] = useState<Params>({ top_k: 40 });
    params = current;
    return <CustomParameters params={current} emptyText="none" onChange={setCurrent} />;
  }

  it("keep the text as typed while the stored value follows it", async () => {
    shown = await mount(<ParamsHarness />);
    click(buttonNamed(shown.container, "+ Add Parameter"));
    const value = shown.container.querySelector('input[aria-label="Value of param_2"]') as HTMLInputElement;
    fill(value, "0.");
    expect(value.value).toBe("0.");
    fill(value, "0.5");
    expect(params).toEqual({ top_k: 40, param_2: 0.5 });
    const name = shown.container.querySelectorAll('input[aria-label="Parameter name"]')[1] as HTMLInputElement;
    fill(name, "temperature");
    expect(Object.entries(params)).toEqual([["top_k", 40], ["temperature", 0.5]]);
    expect((shown.container.querySelector('input[aria-label="Value of temperature"]') as HTMLInputElement).value).toBe("0.5");

    // A number too large to hold is refused: the stored value stays, and shows again once left.
    const temperature = shown.container.querySelector('input[aria-label="Value of temperature"]') as HTMLInputElement;
    fill(temperature, "1e400");
    expect(params.temperature).toBe(0.5);
    expect(shown.container.querySelector(".settings-param-message")?.textContent).toBe("1e400 is too large to store as a number.");
    await act(async () => temperature.dispatchEvent(new FocusEvent("focusout", { bubbles: true })));
    expect(temperature.value).toBe("0.5");
  });

  it("refuse a rename onto a taken name with a message, and undo it whole once the field is left", async () => {
    shown = await mount(<ParamsHarness />);
    click(buttonNamed(shown.container, "+ Add Parameter"));
    const name = shown.container.querySelectorAll('input[aria-label="Parameter name"]')[1] as HTMLInputElement;
    const message = () => shown!.container.querySelector(".settings-param-message")?.textContent ?? null;
    await act(async () => name.dispatchEvent(new FocusEvent("focusin", { bubbles: true })));
    // Typed a letter at a time: "top_" is free and taken at once, "top_k" is not.
    fill(name, "top_");
    fill(name, "top_k");
    expect(params).toEqual({ top_k: 40, top_: "" });
    expect(message()).toBe('There is already a parameter named "top_k".');
    await act(async () => name.dispatchEvent(new FocusEvent("focusout", { bubbles: true })));
    expect(params).toEqual({ top_k: 40, param_2: "" });
    expect(name.value).toBe("param_2");
    expect(message()).toBe('There is already a parameter named "top_k".');
    fill(name, "top_kk");
    expect(params).toEqual({ top_k: 40, top_kk: "" });
    expect(message()).toBeNull();
  });
});
