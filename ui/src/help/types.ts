// The built-in guide as data: topics made of sections, sections made of simple typed blocks, and
// inline content inside the blocks. Nothing here draws; the help view turns it into a page and
// the search index turns it into plain text.

/** One piece of inline content: plain text, or a typed element. */
export type InlineElement =
  | string
  | { kind: "strong"; text: string }
  | { kind: "code"; text: string }
  /** Opens in the user's browser. */
  | { kind: "link"; text: string; href: string }
  /** Navigates inside the help. */
  | { kind: "topicLink"; text: string; topicId: string; sectionId?: string };

export type Inline = InlineElement[];

export interface FaqItem {
  question: string;
  answer: Inline;
}

export type HelpBlock =
  | { kind: "paragraph"; content: Inline }
  | { kind: "steps"; items: Inline[] }
  | { kind: "list"; items: Inline[] }
  | { kind: "prerequisites"; items: Inline[] }
  | { kind: "table"; header: string[]; rows: Inline[][] }
  | { kind: "callout"; tone: "info" | "warning"; content: Inline }
  | { kind: "faqIndex"; items: FaqItem[] }
  /** The search language's operators, as the search box's own operator help lists them. */
  | { kind: "operatorTable" };

export interface HelpSection {
  id: string;
  title: string;
  blocks: HelpBlock[];
}

export interface NextStep {
  topicId: string;
  sectionId?: string;
  label: string;
  description: string;
}

export type HelpGroup = "Getting started" | "Guides" | "Reference" | "Troubleshooting";

export type ContentType = "concept" | "get-started" | "how-to" | "reference" | "troubleshooting";

export interface HelpTopic {
  id: string;
  title: string;
  group: HelpGroup;
  /** Descriptive only; nothing reads it. */
  contentType: ContentType;
  /** Extra search words; they count for every section of the topic. */
  keywords: string[];
  summary: Inline;
  sections: HelpSection[];
  nextSteps?: NextStep[];
}

/** One operator of the search language: what the search box's operator help shows. */
export interface SearchOperator {
  syntax: string;
  description: string;
  example: string;
  detail: string;
}

/** One section of one topic as the help search sees it. */
export interface HelpIndexEntry {
  topicId: string;
  topicTitle: string;
  sectionId: string;
  sectionTitle: string;
  text: string;
  keywords: string;
}
