// @vitest-environment jsdom
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { beforeAll, expect, it } from "vitest";

import { connectBridge, type HostChannel } from "../bootstrap/bridge";
import type { PriceEstimateArgs } from "../bootstrap/commands";
import { usePriceEstimate } from "./usePriceEstimate";

declare global {
  // eslint-disable-next-line no-var
  var IS_REACT_ACT_ENVIRONMENT: boolean | undefined;
}

// A host whose price_estimate replies wait until the test sends them, in any order.
const asked: { id: number; pages: number }[] = [];
let reply: (id: number, ok: boolean, payload: string) => void = () => {};

beforeAll(async () => {
  const channel: HostChannel = {
    invoke: (id, _command, argsJson) => void asked.push({ id, pages: (JSON.parse(argsJson) as PriceEstimateArgs).pages }),
    replied: { connect: (handler) => void (reply = handler) },
    hostEvent: { connect: () => {} },
  };
  window.__qmHostBridge = Promise.resolve(channel);
  await connectBridge();
  globalThis.IS_REACT_ACT_ENVIRONMENT = true;
});

function Badge({ question }: { question: PriceEstimateArgs | null }) {
  const estimate = usePriceEstimate(question);
  return <>{estimate ? estimate.badge : "none"}</>;
}

const question = (pages: number): PriceEstimateArgs => ({ provider: "openrouter", models: ["m"], pages, batchMode: false });
const wait = (ms: number) => act(() => new Promise<void>((resolve) => setTimeout(resolve, ms)));

async function answer(pages: number, badge: string): Promise<void> {
  const call = asked.find((entry) => entry.pages === pages)!;
  await act(async () => reply(call.id, true, JSON.stringify({ dollars: 1, badge, explanation: "", unpriced: [], fromTestRun: false })));
}

it("asks once after quick changes and never shows an answer to an older question", async () => {
  const container = document.createElement("div");
  const root: Root = createRoot(container);
  const show = (pages: number | null) => act(() => root.render(<Badge question={pages === null ? null : question(pages)} />));

  await show(3);
  await show(4);
  await wait(250);
  expect(asked.map((entry) => entry.pages)).toEqual([4]);

  await show(7);
  await wait(250);
  await answer(7, "~$0.07");
  expect(container.textContent).toBe("~$0.07");
  await answer(4, "~$0.04");
  expect(container.textContent).toBe("~$0.07");

  // Back to an earlier question: its old answer is not reused before the new reply comes.
  await show(4);
  expect(container.textContent).toBe("none");
  await show(null);
  expect(container.textContent).toBe("none");
  act(() => root.unmount());
});
