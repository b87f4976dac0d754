// Short constructors for writing topics: a topic file reads as prose, not as object literals.

import type { FaqItem, HelpBlock, HelpSection, Inline, InlineElement } from "../types";

export const strong = (text: string): InlineElement => ({ kind: "strong", text });
export const code = (text: string): InlineElement => ({ kind: "code", text });
export const link = (text: string, href: string): InlineElement => ({ kind: "link", text, href });
export const see = (text: string, topicId: string, sectionId?: string): InlineElement => ({
  kind: "topicLink",
  text,
  topicId,
  ...(sectionId ? { sectionId } : {}),
});

export const p = (...content: Inline): HelpBlock => ({ kind: "paragraph", content });
export const steps = (...items: Inline[]): HelpBlock => ({ kind: "steps", items });
export const list = (...items: Inline[]): HelpBlock => ({ kind: "list", items });
export const before = (...items: Inline[]): HelpBlock => ({ kind: "prerequisites", items });
export const table = (header: string[], ...rows: Inline[][]): HelpBlock => ({ kind: "table", header, rows });
export const tip = (...content: Inline): HelpBlock => ({ kind: "callout", tone: "info", content });
export const warn = (...content: Inline): HelpBlock => ({ kind: "callout", tone: "warning", content });
export const faq = (...items: FaqItem[]): HelpBlock => ({ kind: "faqIndex", items });
export const qa = (question: string, ...answer: Inline): FaqItem => ({ question, answer });

export const section = (id: string, title: string, ...blocks: HelpBlock[]): HelpSection => ({ id, title, blocks });
