// The plain text of topics, sections and blocks, as the help search reads them.

import type { HelpBlock, HelpSection, Inline, SearchOperator } from "./types";

export function inlineText(content: Inline): string {
  return content.map((element) => (typeof element === "string" ? element : element.text)).join("");
}

export function blockText(block: HelpBlock, operators: readonly SearchOperator[]): string {
  switch (block.kind) {
    case "paragraph":
    case "callout":
      return inlineText(block.content);
    case "steps":
    case "list":
    case "prerequisites":
      return block.items.map(inlineText).join(" ");
    case "table":
      return [block.header.join(" "), ...block.rows.map((row) => row.map(inlineText).join(" "))].join(" ");
    case "operatorTable":
      return operators.map((op) => [op.syntax, op.description, op.example, op.detail].join(" ")).join(" ");
    case "faqIndex":
      return block.items.map((item) => `${item.question} ${inlineText(item.answer)}`).join(" ");
  }
}

export function sectionText(section: HelpSection, operators: readonly SearchOperator[]): string {
  return section.blocks.map((block) => blockText(block, operators)).join(" ");
}
