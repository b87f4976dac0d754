// The main column while the search field holds text: the hits with their snippets, or why
// there are none.

import { useContext, useMemo } from "react";

import { HelpNavigation } from "./HelpBlocks";
import { getHelpIndex } from "./helpTopics";
import { searchHelp, searchableQuery } from "./helpSearch";
import { Highlighted } from "./Highlighted";

const collator = new Intl.Collator();

export function HelpSearchResults({ query }: { query: string }) {
  const navigate = useContext(HelpNavigation);
  const trimmed = searchableQuery(query);
  const hits = useMemo(() => (trimmed === null ? [] : searchHelp(trimmed, getHelpIndex(), collator)), [trimmed]);

  if (trimmed === null) {
    return (
      <div className="help-search-empty" role="status">
        <p>Keep typing to search.</p>
      </div>
    );
  }
  if (hits.length === 0) {
    return (
      <div className="help-search-empty" role="status">
        <p className="help-search-empty-title">Nothing matched {`\u201c${trimmed}\u201d`}</p>
        <p>Try a shorter word, or browse the topics on the left.</p>
      </div>
    );
  }
  return (
    <section className="help-results" aria-label="Search results">
      <h1 className="help-results-title" role="status">
        {`${hits.length} ${hits.length === 1 ? "result" : "results"} for \u201c${trimmed}\u201d`}
      </h1>
      <ol className="help-results-list">
        {hits.map(({ entry, snippet }) => (
          <li key={`${entry.topicId}/${entry.sectionId}`}>
            <button
              type="button"
              className="card help-result"
              data-result={`${entry.topicId}/${entry.sectionId}`}
              onClick={() => navigate(entry.topicId, entry.sectionId)}
            >
              <span className="help-result-path">
                <span className="help-result-topic">{entry.topicTitle}</span>
                <span aria-hidden="true" className="help-result-arrow">
                  →
                </span>
                <span className="help-result-section">
                  <Highlighted text={entry.sectionTitle} query={trimmed} />
                </span>
              </span>
              <span className="help-result-snippet">
                <Highlighted text={snippet} query={trimmed} />
              </span>
            </button>
          </li>
        ))}
      </ol>
    </section>
  );
}
