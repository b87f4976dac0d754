// Helpers for the pickers' jsdom tests: a host channel answering models_picker from a table the
// test controls, and pointer and keyboard input the way React sees it from a user.

import { act, type ReactElement } from "react";
import { createRoot, type Root } from "react-dom/client";

import type { HostChannel } from "../bootstrap/bridge";
import { connectBridge } from "../bootstrap/bridge";
import type { PickerModel } from "../bootstrap/commands";

declare global {
  // eslint-disable-next-line no-var
  var IS_REACT_ACT_ENVIRONMENT: boolean | undefined;
}

export interface FakeHost {
  /** What models_picker answers per provider; a provider missing here fails the call. */
  lists: Record<string, PickerModel[]>;
  calls: { command: string; args: Record<string, unknown> }[];
  sendEvent(name: string, payload: unknown): void;
}

/** Connects the page's bridge to a fake host; once per test file, as a window connects once. */
export async function connectFakeHost(): Promise<FakeHost> {
  let reply: (id: number, ok: boolean, payload: string) => void = () => {};
  let event: (name: string, payload: string) => void = () => {};
  const host: FakeHost = { lists: {}, calls: [], sendEvent: (name, payload) => event(name, JSON.stringify(payload)) };
  const channel: HostChannel = {
    invoke(id, command, argsJson) {
      const args = JSON.parse(argsJson) as Record<string, unknown>;
      host.calls.push({ command, args });
      const list = command === "models_picker" ? host.lists[String(args.provider)] : undefined;
      queueMicrotask(() => (list ? reply(id, true, JSON.stringify(list)) : reply(id, false, `OperationError: no ${command}`)));
    },
    replied: { connect: (handler) => void (reply = handler) },
    hostEvent: { connect: (handler) => void (event = handler) },
  };
  window.__qmHostBridge = Promise.resolve(channel);
  await connectBridge();
  globalThis.IS_REACT_ACT_ENVIRONMENT = true;
  return host;
}

export function model(name: string, value: number | null, figures: Partial<PickerModel> = {}): PickerModel {
  return { name, provider: "openrouter", status: "success", input_cost: 1, output_cost: 4, value, score: value ?? undefined, ...figures };
}

export interface Mounted {
  container: HTMLElement;
  input(): HTMLInputElement;
  rows(): string[];
  text(): string;
  unmount(): void;
}

export async function mount(element: ReactElement): Promise<Mounted> {
  const container = document.createElement("div");
  document.body.append(container);
  const root: Root = createRoot(container);
  await act(async () => root.render(element));
  return {
    container,
    input: () => container.querySelector("input.model-input") as HTMLInputElement,
    rows: () => [...container.querySelectorAll<HTMLElement>('[role="option"]')].map((row) => row.dataset.model ?? ""),
    text: () => container.textContent ?? "",
    unmount: () => {
      act(() => root.unmount());
      container.remove();
    },
  };
}

/** Lets pending bridge replies arrive and React draw them. */
export async function settle(): Promise<void> {
  await act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 0));
  });
}

export function typeText(input: HTMLInputElement, text: string): void {
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!;
  act(() => {
    setValue.call(input, text);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });
}

export function press(input: HTMLInputElement, ...keys: string[]): void {
  for (const key of keys) act(() => void input.dispatchEvent(new KeyboardEvent("keydown", { key, bubbles: true })));
}

export function click(element: Element): void {
  act(() => {
    element.dispatchEvent(new MouseEvent("mousedown", { bubbles: true, cancelable: true }));
    element.dispatchEvent(new MouseEvent("click", { bubbles: true, cancelable: true }));
  });
}

export function buttonNamed(container: HTMLElement, label: string): HTMLButtonElement {
  const button = [...container.querySelectorAll("button")].find((b) => b.textContent?.trim() === label || b.getAttribute("aria-label") === label);
  if (!button) throw new Error(`No button "${label}"`);
  return button;
}
