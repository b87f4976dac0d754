// The help's side column: the search field and the contents, and in a narrow window a drop-down
// of the topics instead of the contents.

import type { RefObject } from "react";

import { getHelpTopicsByGroup } from "./helpTopics";
import { TopicIcon } from "./TopicIcon";
import type { HelpTopic } from "./types";

interface SearchFieldProps {
  query: string;
  setQuery: (query: string) => void;
  inputRef: RefObject<HTMLInputElement>;
}

function SearchField({ query, setQuery, inputRef }: SearchFieldProps) {
  return (
    <div className="help-search">
      <svg className="help-search-icon" viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth="2" strokeLinecap="round" aria-hidden="true">
        <circle cx="11" cy="11" r="6" />
        <path d="M20 20l-4.5-4.5" />
      </svg>
      <input
        ref={inputRef}
        type="search"
        className="input help-search-input"
        placeholder="Search help"
        aria-label="Search help"
        value={query}
        onChange={(event) => setQuery(event.target.value)}
        onKeyDown={(event) => {
          if (event.key === "Escape") {
            event.preventDefault();
            setQuery("");
          }
        }}
      />
      {query !== "" && (
        <button type="button" className="icon-button help-search-clear" title="Clear search" aria-label="Clear search" onClick={() => setQuery("")}>
          ×
        </button>
      )}
      {query === "" && (
        <kbd className="help-search-key" aria-hidden="true">
          Ctrl K
        </kbd>
      )}
    </div>
  );
}

interface ContentsProps {
  topic: HelpTopic;
  sectionId: string | null;
  navigate: (topicId: string, sectionId?: string) => void;
}

function Contents({ topic, sectionId, navigate }: ContentsProps) {
  return (
    <nav className="help-contents" aria-label="Help topics">
      {getHelpTopicsByGroup().map(({ group, topics }) => (
        <div key={group} className="help-group">
          <p className="overline help-group-name">{group}</p>
          <ul>
            {topics.map((entry) => {
              const current = entry.id === topic.id;
              return (
                <li key={entry.id}>
                  <button
                    type="button"
                    className={`help-topic-link${current ? " is-current" : ""}`}
                    aria-current={current ? "page" : undefined}
                    data-topic={entry.id}
                    onClick={() => navigate(entry.id)}
                  >
                    <TopicIcon topicId={entry.id} />
                    <span>{entry.title}</span>
                  </button>
                  {current && entry.sections.length > 1 && (
                    <ul className="help-section-links">
                      {entry.sections.map((section) => (
                        <li key={section.id}>
                          <button
                            type="button"
                            className={`help-section-link${section.id === sectionId ? " is-current" : ""}`}
                            aria-current={section.id === sectionId ? "location" : undefined}
                            onClick={() => navigate(entry.id, section.id)}
                          >
                            {section.title}
                          </button>
                        </li>
                      ))}
                    </ul>
                  )}
                </li>
              );
            })}
          </ul>
        </div>
      ))}
    </nav>
  );
}

function TopicSelect({ topic, navigate }: Omit<ContentsProps, "sectionId">) {
  return (
    <select className="select help-topic-select" aria-label="Choose a help topic" value={topic.id} onChange={(event) => navigate(event.target.value)}>
      {getHelpTopicsByGroup().flatMap(({ group, topics }) =>
        topics.map((entry) => (
          <option key={entry.id} value={entry.id}>
            {`${group}: ${entry.title}`}
          </option>
        )),
      )}
    </select>
  );
}

export function HelpSidebar(props: SearchFieldProps & ContentsProps) {
  return (
    <aside className="help-side">
      <SearchField query={props.query} setQuery={props.setQuery} inputRef={props.inputRef} />
      <TopicSelect topic={props.topic} navigate={props.navigate} />
      <Contents topic={props.topic} sectionId={props.sectionId} navigate={props.navigate} />
    </aside>
  );
}
