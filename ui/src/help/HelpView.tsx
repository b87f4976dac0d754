// The help view: the built-in guide with its contents, its search and its topic pages. Other
// screens open it at a topic and section through the store's openHelp; the target is taken
// here, shown and cleared.

import { useCallback, useEffect, useRef, useState, type RefObject } from "react";

import { BUG_REPORT_PAGE, PRODUCT_PAGE } from "../shell/links";
import { openExternal } from "../shell/openExternal";
import { appStore, useAppState } from "../state/store";
import { HelpNavigation } from "./HelpBlocks";
import { HelpSearchResults } from "./HelpSearchResults";
import { HelpSidebar } from "./HelpSidebar";
import { HelpTopicPage, sectionAnchor } from "./HelpTopicPage";
import { DEFAULT_HELP_TOPIC_ID, HELP_TOPICS, getHelpTopic } from "./helpTopics";
import { useSectionSpy } from "./useSectionSpy";
import "./help.css";

interface Place {
  topicId: string;
  sectionId: string | null;
  /** Changes on every navigation, so going to the same place again scrolls again. */
  visit: number;
}

function placeOf(topicId: string | undefined, sectionId: string | undefined, visit: number): Place {
  const topic = (topicId && getHelpTopic(topicId)) || HELP_TOPICS[0];
  return { topicId: topic.id, sectionId: sectionId ?? null, visit };
}

function bugReportAddress(topicId: string): string {
  const address = new URL(BUG_REPORT_PAGE);
  address.searchParams.set("topic", topicId);
  return address.toString();
}

function OutsideLink({ href, label }: { href: string; label: string }) {
  return (
    <a
      className="secondary-button is-small help-head-link"
      href={href}
      onClick={(event) => {
        event.preventDefault();
        openExternal(href);
      }}
    >
      {label}
    </a>
  );
}

/** The section headings' scroll margin in help.css: how far below the top a heading stops. */
const HEADING_MARGIN = 16;

/**
 * Space needed under the page so that a section near its end can still scroll up to the top of
 * the window, as a section opened from a link is shown.
 */
function roomToReachTop(heading: HTMLElement, spacer: HTMLElement): number {
  spacer.style.height = "0px";
  const below = document.documentElement.scrollHeight - (heading.getBoundingClientRect().top + window.scrollY);
  return Math.max(0, Math.ceil(window.innerHeight - below + HEADING_MARGIN));
}

/** Ctrl+K (Cmd+K) anywhere focuses the search field with its text selected. */
function useSearchShortcut(input: RefObject<HTMLInputElement>) {
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (!(event.ctrlKey || event.metaKey) || event.altKey || event.key.toLowerCase() !== "k") return;
      event.preventDefault();
      input.current?.focus();
      input.current?.select();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  }, [input]);
}

export function HelpView() {
  const target = useAppState((state) => state.helpTarget);
  const [place, setPlace] = useState<Place>(() => placeOf(target?.topicId ?? DEFAULT_HELP_TOPIC_ID, target?.sectionId, 0));
  const [query, setQuery] = useState("");
  const input = useRef<HTMLInputElement>(null);
  useSearchShortcut(input);

  const navigate = useCallback((topicId: string, sectionId?: string) => {
    setQuery("");
    setPlace((previous) => placeOf(topicId, sectionId, previous.visit + 1));
  }, []);

  // A target set by another screen (also while the help is open) is taken at once and cleared.
  useEffect(() => {
    if (!target) return;
    navigate(target.topicId, target.sectionId);
    appStore().getState().clearHelpTarget();
  }, [target, navigate]);

  const spacer = useRef<HTMLDivElement>(null);
  useEffect(() => {
    const heading = place.sectionId ? document.getElementById(sectionAnchor(place.sectionId)) : null;
    if (spacer.current) spacer.current.style.height = heading ? `${roomToReachTop(heading, spacer.current)}px` : "0px";
    if (heading) heading.scrollIntoView({ behavior: "smooth", block: "start" });
    else window.scrollTo({ top: 0, behavior: "smooth" });
  }, [place]);

  const searching = query !== "";
  const currentSection = useSectionSpy(place.topicId, place.sectionId, !searching);
  const topic = getHelpTopic(place.topicId) ?? HELP_TOPICS[0];

  return (
    <HelpNavigation.Provider value={navigate}>
      <section className="help-view" data-view="help">
        <header className="help-head">
          <button
            type="button"
            className="icon-button is-outlined help-back"
            title="Back"
            aria-label="Back"
            onClick={() => appStore().getState().setView("queue")}
          >
            ←
          </button>
          <h1>Help and guides</h1>
          <span className="help-head-links">
            <OutsideLink href={PRODUCT_PAGE} label="Website" />
            <OutsideLink href={bugReportAddress(topic.id)} label="Report a bug" />
          </span>
        </header>
        <div className="help-body">
          <HelpSidebar
            query={query}
            setQuery={setQuery}
            inputRef={input}
            topic={topic}
            sectionId={currentSection}
            navigate={navigate}
          />
          <div className="help-main">
            {searching ? (
              <HelpSearchResults query={query} />
            ) : (
              <>
                <HelpTopicPage topic={topic} search={setQuery} />
                <div ref={spacer} aria-hidden="true" />
              </>
            )}
          </div>
        </div>
      </section>
    </HelpNavigation.Provider>
  );
}
