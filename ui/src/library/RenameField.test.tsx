// @vitest-environment jsdom
import { act } from "react";
import { afterEach, describe, expect, it } from "vitest";

import { mount, press, typeText, type Mounted } from "../models/pickerTestKit";
import { RenameField } from "./RenameField";

let shown: Mounted | null = null;

afterEach(() => {
  shown?.unmount();
  shown = null;
});

const blur = (field: HTMLInputElement) => act(() => void field.dispatchEvent(new FocusEvent("focusout", { bubbles: true })));

describe("renaming in place", () => {
  // Each case types a name, then gives the field its keys and, last, takes the focus away, as
  // the row does when the field closes.
  it.each([
    ["Enter then the blur that follows", "Parish registers", ["Enter"], ["Parish registers"]],
    ["leaving the field", "Parish registers", [], ["Parish registers"]],
    ["Escape then the blur", "Parish registers", ["Escape"], []],
    ["a name with spaces around it", "  Parish registers  ", ["Enter"], ["Parish registers"]],
    ["a blank name", "   ", ["Enter"], []],
    ["the same name", "Gazette", ["Enter"], []],
  ])("%s", async (_case, typed, keys, renamed) => {
    const given: string[] = [];
    let closed = 0;
    shown = await mount(<RenameField name="Gazette" label="Library name" onClose={() => (closed += 1)} onRename={(name) => given.push(name)} />);
    const field = shown.container.querySelector("input") as HTMLInputElement;
    typeText(field, typed);
    press(field, ...keys);
    blur(field);
    expect(given).toEqual(renamed);
    expect(closed).toBe(1);
  });
});
