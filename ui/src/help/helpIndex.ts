// The search index of the help: one entry per section of every topic. The first section of a
// topic also carries the topic's summary, so a search for words of the lead paragraph finds it.

import { inlineText, sectionText } from "./plainText";
import type { HelpIndexEntry, HelpTopic, SearchOperator } from "./types";

export function buildHelpIndex(topics: readonly HelpTopic[], operators: readonly SearchOperator[]): HelpIndexEntry[] {
  return topics.flatMap((topic) => {
    const keywords = topic.keywords.join(" ");
    return topic.sections.map((section, position) => {
      const body = sectionText(section, operators);
      return {
        topicId: topic.id,
        topicTitle: topic.title,
        sectionId: section.id,
        sectionTitle: section.title,
        text: position === 0 ? `${inlineText(topic.summary)} ${body}` : body,
        keywords,
      };
    });
  });
}
