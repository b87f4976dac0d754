// The help search: scores every section against a query, keeps those that score, and gives each
// a snippet around the first place the query occurs. Pure: the index and the collation come in.

import { findOccurrences, foldCase, foldQuery, type FoldedText } from "./caseFold";
import type { HelpIndexEntry } from "./types";

/** Shorter queries find nothing; the view asks the user to keep typing. */
export const MIN_QUERY_LENGTH = 2;

const TOPIC_TITLE_EQUALS = 100;
const TOPIC_TITLE_CONTAINS = 40;
const SECTION_TITLE_EQUALS = 80;
const SECTION_TITLE_CONTAINS = 35;
const KEYWORDS_CONTAIN = 20;
const POINTS_PER_OCCURRENCE = 2;
const OCCURRENCES_COUNTED = 10;
/** Characters of context on each side of the first occurrence. */
const SNIPPET_CONTEXT = 90;
/** The snippet of a section whose text does not hold the query: its opening, "…" where it goes on. */
const SNIPPET_OPENING = 180;
const ELLIPSIS = "\u2026";

export interface HelpHit {
  entry: HelpIndexEntry;
  score: number;
  snippet: string;
}

/** The query as searched: trimmed, or null when it is too short to search. */
export function searchableQuery(query: string): string | null {
  const trimmed = query.trim();
  return Array.from(trimmed).length >= MIN_QUERY_LENGTH ? trimmed : null;
}

// Folding every section's text once, not on every keystroke.
const foldedTexts = new WeakMap<HelpIndexEntry, FoldedText>();
function foldedText(entry: HelpIndexEntry): FoldedText {
  let folded = foldedTexts.get(entry);
  if (!folded) {
    folded = foldCase(entry.text);
    foldedTexts.set(entry, folded);
  }
  return folded;
}

function titleScore(title: string, q: string, equals: number, contains: number): number {
  const folded = foldQuery(title);
  if (folded === q) return equals;
  return folded.includes(q) ? contains : 0;
}

function score(entry: HelpIndexEntry, q: string): number {
  const occurrences = findOccurrences(foldedText(entry), q, OCCURRENCES_COUNTED).length;
  return (
    titleScore(entry.topicTitle, q, TOPIC_TITLE_EQUALS, TOPIC_TITLE_CONTAINS) +
    titleScore(entry.sectionTitle, q, SECTION_TITLE_EQUALS, SECTION_TITLE_CONTAINS) +
    (foldQuery(entry.keywords).includes(q) ? KEYWORDS_CONTAIN : 0) +
    POINTS_PER_OCCURRENCE * occurrences
  );
}

/** Moves a cut off the second half of a surrogate pair, so no character is split. */
function cutAt(text: string, at: number): number {
  if (at <= 0 || at >= text.length) return at;
  const code = text.charCodeAt(at);
  return code >= 0xdc00 && code <= 0xdfff ? at - 1 : at;
}

export function snippetFor(entry: HelpIndexEntry, q: string): string {
  const text = entry.text;
  const [first] = findOccurrences(foldedText(entry), q, 1);
  if (!first) {
    const end = cutAt(text, Math.min(text.length, SNIPPET_OPENING));
    return `${text.slice(0, end).trim()}${end < text.length ? ELLIPSIS : ""}`;
  }
  const start = cutAt(text, Math.max(0, first.start - SNIPPET_CONTEXT));
  const end = cutAt(text, Math.min(text.length, first.end + SNIPPET_CONTEXT));
  return `${start > 0 ? ELLIPSIS : ""}${text.slice(start, end).trim()}${end < text.length ? ELLIPSIS : ""}`;
}

/**
 * The sections that match `query`, best first; equal scores in the order of their topic titles
 * under `collator` (the user's collation), and in index order after that.
 */
export function searchHelp(
  query: string,
  index: readonly HelpIndexEntry[],
  collator: Intl.Collator = new Intl.Collator(),
): HelpHit[] {
  const trimmed = searchableQuery(query);
  if (trimmed === null) return [];
  const q = foldQuery(trimmed);
  const hits: HelpHit[] = [];
  for (const entry of index) {
    const points = score(entry, q);
    if (points > 0) hits.push({ entry, score: points, snippet: snippetFor(entry, q) });
  }
  return hits.sort((a, b) => b.score - a.score || collator.compare(a.entry.topicTitle, b.entry.topicTitle));
}
