// The topics of the built-in guide in their order, the groups of the contents, and the desktop
// topic the bootstrap adds at start-up. The index is built once, on first use, after both the
// desktop topic and the search operators are in.

import { buildHelpIndex } from "./helpIndex";
import { searchOperators } from "./searchOperators";
import { editing } from "./topics/editing";
import { exporting } from "./topics/exporting";
import { faq } from "./topics/faq";
import { imagePreparation } from "./topics/imagePreparation";
import { library } from "./topics/library";
import { modelsProviders } from "./topics/modelsProviders";
import { privacy } from "./topics/privacy";
import { quickStart } from "./topics/quickStart";
import { searching } from "./topics/searching";
import { settings } from "./topics/settings";
import { transcribing } from "./topics/transcribing";
import { troubleshooting } from "./topics/troubleshooting";
import { welcome } from "./topics/welcome";
import { whatsNew } from "./topics/whatsNew";
import { WIN_APP_TOPIC_ID, winAppTopic } from "./topics/winApp";
import type { HelpGroup, HelpIndexEntry, HelpTopic } from "./types";

export { WIN_APP_TOPIC_ID, winAppTopic };

export const HELP_GROUP_ORDER: readonly HelpGroup[] = ["Getting started", "Guides", "Reference", "Troubleshooting"];

/** The compiled-in topics; the desktop topic joins them at start-up. */
export const HELP_TOPICS: HelpTopic[] = [
  welcome,
  quickStart,
  transcribing,
  imagePreparation,
  editing,
  library,
  searching,
  exporting,
  modelsProviders,
  settings,
  privacy,
  whatsNew,
  troubleshooting,
  faq,
];

export type HelpIconName =
  | "home"
  | "bolt"
  | "document"
  | "image"
  | "pencil"
  | "books"
  | "search"
  | "download"
  | "chip"
  | "sliders"
  | "window"
  | "shield"
  | "sparkle"
  | "lifebuoy"
  | "question";

export const HELP_TOPIC_ICONS: Record<string, HelpIconName> = {
  welcome: "home",
  "quick-start": "bolt",
  transcribing: "document",
  "image-preparation": "image",
  editing: "pencil",
  library: "books",
  searching: "search",
  exporting: "download",
  "models-providers": "chip",
  settings: "sliders",
  privacy: "shield",
  "whats-new": "sparkle",
  troubleshooting: "lifebuoy",
  faq: "question",
};

export const DEFAULT_HELP_TOPIC_ID = HELP_TOPICS[0].id;

export const HELP_SEARCH_SUGGESTIONS: readonly string[] = [
  "API key",
  "Smart Adjust",
  "fuzzy search",
  "export PDF",
  "transcription stopped",
];

/** Puts the desktop topic right after Settings reference (at the end without it), once. */
export function addDesktopTopic(topics: HelpTopic[] = HELP_TOPICS): void {
  if (topics.some((topic) => topic.id === WIN_APP_TOPIC_ID)) return;
  const settingsAt = topics.findIndex((topic) => topic.id === "settings");
  topics.splice(settingsAt < 0 ? topics.length : settingsAt + 1, 0, winAppTopic);
  HELP_TOPIC_ICONS[WIN_APP_TOPIC_ID] = "window";
}

export function getHelpTopic(id: string): HelpTopic | undefined {
  return HELP_TOPICS.find((topic) => topic.id === id);
}

export interface TopicGroup {
  group: HelpGroup;
  topics: HelpTopic[];
}

/** The groups in their order, each with its topics in list order; empty groups left out. */
export function getHelpTopicsByGroup(topics: readonly HelpTopic[] = HELP_TOPICS): TopicGroup[] {
  return HELP_GROUP_ORDER.map((group) => ({ group, topics: topics.filter((topic) => topic.group === group) })).filter(
    (entry) => entry.topics.length > 0,
  );
}

let index: HelpIndexEntry[] | null = null;

/** The search index, built on first use: by then the bootstrap has added what it adds. */
export function getHelpIndex(): HelpIndexEntry[] {
  index ??= buildHelpIndex(HELP_TOPICS, searchOperators());
  return index;
}
