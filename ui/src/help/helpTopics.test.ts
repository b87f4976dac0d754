import { beforeAll, describe, expect, it } from "vitest";

import { searchHelp } from "./helpSearch";
import { addDesktopTopic, getHelpIndex, getHelpTopic, getHelpTopicsByGroup, HELP_TOPICS } from "./helpTopics";
import { setSearchOperators } from "./searchOperators";
import type { HelpBlock, Inline } from "./types";

const OPERATOR = { syntax: "word~", description: "OCR-tolerant word", example: "Maloney~", detail: "Joins xylographic fragments." };

beforeAll(() => {
  // As the bootstrap does before any screen loads; twice, as a second call must change nothing.
  setSearchOperators([OPERATOR]);
  addDesktopTopic();
  addDesktopTopic();
});

describe("the guide's topics", () => {
  it("are the fourteen compiled-in topics plus the desktop topic, after Settings reference, in their groups", () => {
    expect(getHelpTopicsByGroup().map(({ group, topics }) => [group, topics.map((topic) => topic.id)])).toEqual([
      ["Getting started", ["welcome", "quick-start"]],
      ["Guides", ["transcribing", "image-preparation", "editing", "library", "searching", "exporting", "models-providers"]],
      ["Reference", ["settings", "win-app", "privacy", "whats-new"]],
      ["Troubleshooting", ["troubleshooting", "faq"]],
    ]);
  });

  it("link only to topics and sections that exist, from inside the guide and from the other screens", () => {
    const links: { from: string; topicId: string; sectionId?: string }[] = [
      // The places other screens open the help at.
      { from: "search operator help", topicId: "searching", sectionId: "operators" },
      { from: "Prepare Images", topicId: "image-preparation", sectionId: "smart-adjust" },
      { from: "Settings, Storage", topicId: "settings", sectionId: "storage" },
      { from: "library folder access", topicId: "library", sectionId: "folder-access" },
    ];
    const inline = (from: string, content: Inline) => {
      for (const element of content) {
        if (typeof element !== "string" && element.kind === "topicLink") links.push({ from, ...element });
      }
    };
    const block = (from: string, b: HelpBlock) => {
      if (b.kind === "paragraph" || b.kind === "callout") inline(from, b.content);
      if (b.kind === "steps" || b.kind === "list" || b.kind === "prerequisites") b.items.forEach((item) => inline(from, item));
      if (b.kind === "table") b.rows.flat().forEach((cell) => inline(from, cell));
      if (b.kind === "faqIndex") b.items.forEach((item) => inline(from, item.answer));
    };
    for (const topic of HELP_TOPICS) {
      inline(topic.id, topic.summary);
      topic.sections.forEach((section) => section.blocks.forEach((b) => block(`${topic.id}/${section.id}`, b)));
      topic.nextSteps?.forEach((step) => links.push({ from: `${topic.id} next steps`, ...step }));
    }
    const broken = links.filter(({ topicId, sectionId }) => {
      const topic = getHelpTopic(topicId);
      return !topic || (sectionId !== undefined && !topic.sections.some((section) => section.id === sectionId));
    });
    expect(broken).toEqual([]);
    expect(links.length).toBeGreaterThan(20);
  });

  it("give every section of a topic its own anchor", () => {
    const repeated = HELP_TOPICS.flatMap((topic) =>
      topic.sections.map((section) => `${topic.id}/${section.id}`).filter((id, i, ids) => ids.indexOf(id) !== i),
    );
    expect(repeated).toEqual([]);
  });
});

describe("searching the guide", () => {
  it("lists every section of the desktop topic for one of its keywords", () => {
    const desktop = getHelpTopic("win-app")!;
    const hits = searchHelp("zoom", getHelpIndex()).filter((hit) => hit.entry.topicId === "win-app");
    expect(hits.map((hit) => hit.entry.sectionId).sort()).toEqual(desktop.sections.map((section) => section.id).sort());
  });

  it("finds the search operators, which reach the index from the core's list", () => {
    const hits = searchHelp("xylographic", getHelpIndex());
    expect(hits.map((hit) => `${hit.entry.topicId}/${hit.entry.sectionId}`)).toEqual(["searching/operators"]);
  });
});
