// One topic as a page: icon and title, the lead paragraph, the sections, the next-step cards,
// and on the default topic the search suggestions.

import { useContext } from "react";

import { Block, HelpNavigation, InlineContent } from "./HelpBlocks";
import { DEFAULT_HELP_TOPIC_ID, HELP_SEARCH_SUGGESTIONS, getHelpTopic } from "./helpTopics";
import { TopicIcon } from "./TopicIcon";
import type { HelpTopic, NextStep } from "./types";

/** A section's anchor in the page. */
export function sectionAnchor(sectionId: string): string {
  return `help-section-${sectionId}`;
}

function NextSteps({ steps }: { steps: NextStep[] }) {
  const navigate = useContext(HelpNavigation);
  // A step whose topic does not exist is left out rather than leading nowhere.
  const shown = steps.filter((step) => getHelpTopic(step.topicId));
  if (shown.length === 0) return null;
  return (
    <section className="help-next" aria-label="Next steps">
      <h2 className="help-next-title">Next steps</h2>
      <div className="help-next-cards">
        {shown.map((step) => (
          <button
            key={`${step.topicId}/${step.sectionId ?? ""}`}
            type="button"
            className="card help-next-card"
            onClick={() => navigate(step.topicId, step.sectionId)}
          >
            <TopicIcon topicId={step.topicId} className="help-next-icon" />
            <span className="help-next-text">
              <span className="help-next-label">{step.label}</span>
              <span className="help-next-description">{step.description}</span>
            </span>
          </button>
        ))}
      </div>
    </section>
  );
}

function Suggestions({ choose }: { choose: (query: string) => void }) {
  return (
    <div className="help-suggestions">
      <span className="help-suggestions-label">Try searching for</span>
      {HELP_SEARCH_SUGGESTIONS.map((suggestion) => (
        <button key={suggestion} type="button" className="chip" onClick={() => choose(suggestion)}>
          {suggestion}
        </button>
      ))}
    </div>
  );
}

export function HelpTopicPage({ topic, search }: { topic: HelpTopic; search: (query: string) => void }) {
  return (
    <article className="help-topic" data-topic={topic.id}>
      <header className="help-topic-head">
        <span className="help-topic-icon">
          <TopicIcon topicId={topic.id} />
        </span>
        <div>
          <p className="overline">{topic.group}</p>
          <h1 className="help-topic-title">{topic.title}</h1>
        </div>
      </header>
      <p className="help-summary">
        <InlineContent content={topic.summary} />
      </p>
      {topic.sections.map((section) => (
        <section key={section.id} id={sectionAnchor(section.id)} className="help-section" data-section={section.id}>
          <h2 className="help-section-title">{section.title}</h2>
          {section.blocks.map((block, i) => (
            <Block key={i} block={block} />
          ))}
        </section>
      ))}
      {topic.nextSteps && <NextSteps steps={topic.nextSteps} />}
      {topic.id === DEFAULT_HELP_TOPIC_ID && <Suggestions choose={search} />}
    </article>
  );
}
