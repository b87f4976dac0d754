// @vitest-environment jsdom
// The viewer's folder panel lists a folder once per session: opening another file, or the viewer
// again, shows the kept listing; a run of the library ending lists it again.
import { act } from "react";
import { afterEach, beforeAll, describe, expect, it } from "vitest";

import { connectBridge, type HostChannel } from "../../bootstrap/bridge";
import { mount, settle, type Mounted } from "../../models/pickerTestKit";
import { defaultPlace } from "../../state/place";
import { createAppStore, installAppStore } from "../../state/store";
import type { SettingsPart } from "../../state/types";
import { forgetListings } from "./folderListings";
import { BROWSE_EVENT, useBrowseListing } from "./useBrowseListing";

const listed: string[] = [];
let shown: Mounted | null = null;

// A host whose listing of "box" streams two files and ends.
beforeAll(async () => {
  let reply: (id: number, ok: boolean, payload: string) => void = () => {};
  let event: (name: string, payload: string) => void = () => {};
  let token = 0;
  const channel: HostChannel = {
    invoke(id, command, argsJson) {
      const args = JSON.parse(argsJson) as { subpath: string };
      if (command === "library_browse_status") {
        queueMicrotask(() => reply(id, true, JSON.stringify({ cleaned: {}, folders: {} })));
        return;
      }
      listed.push(args.subpath);
      const mine = ++token;
      const file = (name: string) => ({ name, relativePath: `${args.subpath}/${name}`, docHash: name, size: 1, lastModified: 0 });
      queueMicrotask(() => reply(id, true, JSON.stringify({ token: mine, libraryName: "Gazette" })));
      setTimeout(() => {
        event(BROWSE_EVENT, JSON.stringify({ token: mine, kind: "files", files: [file("a.pdf"), file("b.pdf")], found: 2, finished: true }));
        event(BROWSE_EVENT, JSON.stringify({ token: mine, kind: "done" }));
      }, 0);
    },
    replied: { connect: (handler) => void (reply = handler) },
    hostEvent: { connect: (handler) => void (event = handler) },
  };
  window.__qmHostBridge = Promise.resolve(channel);
  await connectBridge();
  installAppStore(createAppStore({ settings: {} } as SettingsPart, defaultPlace()));
  globalThis.IS_REACT_ACT_ENVIRONMENT = true;
});

afterEach(() => {
  shown?.unmount();
  shown = null;
  listed.length = 0;
  forgetListings();
});

function Panel({ reuseKept }: { reuseKept: boolean }) {
  const listing = useBrowseListing("lib", "box", 0, reuseKept);
  return <p>{`${listing.phase}: ${listing.files.map((file) => file.name).join(", ")}`}</p>;
}

async function show(reuseKept: boolean): Promise<string> {
  shown?.unmount();
  shown = await mount(<Panel reuseKept={reuseKept} />);
  await settle();
  await settle();
  return shown.text();
}

describe("folder listings kept for the viewer", () => {
  it("the viewer opened again shows the kept listing without listing the folder", async () => {
    expect(await show(true)).toBe("done: a.pdf, b.pdf");
    expect(await show(true)).toBe("done: a.pdf, b.pdf");
    expect(listed).toEqual(["box"]);
  });

  it("the browser lists each time it opens the folder, and the viewer then shows that listing", async () => {
    await show(false);
    await show(false);
    expect(await show(true)).toBe("done: a.pdf, b.pdf");
    expect(listed).toEqual(["box", "box"]);
  });

  it("a run of the library that ends lists the shown folder again", async () => {
    await show(true);
    await act(async () => forgetListings("lib"));
    await settle();
    await settle();
    expect(shown?.text()).toBe("done: a.pdf, b.pdf");
    expect(listed).toEqual(["box", "box"]);
    forgetListings("another library");
    await show(true);
    expect(listed).toEqual(["box", "box"]);
  });
});
