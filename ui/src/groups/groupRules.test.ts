import { describe, expect, it } from "vitest";

import { addSelectionLabel, clickRange, distinctTargets, dotsOf, heldCount, membershipMap } from "./groupRules";
import type { GroupTarget, LibraryGroup } from "./types";

const file = (name: string): GroupTarget => ({ libraryId: "lib", docHash: name, relativePath: `box/${name}.pdf`, fileName: `${name}.pdf` });
const group = (id: string, files: GroupTarget[] = [], color = "#E5484D"): LibraryGroup => ({
  id,
  name: `Group ${id}`,
  createdAt: "",
  members: files,
  displayColor: color,
  unavailableCount: 0,
});

describe("group dots", () => {
  it("a file in five groups shows three dots and +2, named in group order", () => {
    const groups = ["1", "2", "3", "4", "5"].map((id, index) => group(id, [file("a"), file("a")], `#00000${index}`));
    const held = membershipMap([...groups, group("6", [file("b")])]).get("lib::a") ?? [];
    expect(held.map((g) => g.id)).toEqual(["1", "2", "3", "4", "5"]);
    expect(dotsOf(held)).toEqual({
      colors: ["#000000", "#000001", "#000002"],
      more: "+2",
      title: "Group 1, Group 2, Group 3, Group 4, Group 5",
    });
  });
});

describe("the browser's add button", () => {
  it.each([
    [1, 0, "Add 1 to group"],
    [1, 2, "Add 1 file to group"],
    [3, 1, "Add 3 files to group"],
  ])("%i files and %i folders selected", (files, folders, label) => expect(addSelectionLabel(files, folders)).toBe(label));
});

describe("the add-to-group dialog", () => {
  const groups = ["1", "2", "3", "4", "5", "6"].map((id) => group(id));
  it.each([
    ["Shift-click on 5 after 2 takes 2 to 5", "2", "5", true, ["2", "3", "4", "5"]],
    ["upwards too", "5", "2", true, ["2", "3", "4", "5"]],
    ["without Shift only the clicked group", "2", "5", false, ["5"]],
    ["Shift without a remembered group", null, "5", true, ["5"]],
    ["a remembered group deleted since", "gone", "3", true, ["3"]],
  ] as const)("%s", (_case, remembered, clicked, shift, expected) => {
    expect(clickRange(groups, remembered, clicked, shift)).toEqual(expected);
  });

  it("counts each target once and how many a group holds", () => {
    const targets = distinctTargets([file("a"), file("b"), file("a")]);
    expect(targets.map((t) => t.docHash)).toEqual(["a", "b"]);
    expect(heldCount(group("1", [file("b"), file("c")]), targets)).toBe(1);
  });
});
