// Draws a section's blocks and their inline content. Text is always drawn as text, never as
// markup; outside links open in the user's browser, topic links navigate inside the help.

import { createContext, useContext, useState } from "react";

import { LineIcon } from "../shell/LineIcon";
import { openExternal } from "../shell/openExternal";
import { searchOperators } from "./searchOperators";
import type { FaqItem, HelpBlock, Inline } from "./types";

/** Where a topic link goes; the help view provides it. */
export const HelpNavigation = createContext<(topicId: string, sectionId?: string) => void>(() => undefined);

export function InlineContent({ content }: { content: Inline }) {
  const navigate = useContext(HelpNavigation);
  return (
    <>
      {content.map((element, i) => {
        if (typeof element === "string") return element;
        switch (element.kind) {
          case "strong":
            return <strong key={i}>{element.text}</strong>;
          case "code":
            return <code key={i}>{element.text}</code>;
          case "link":
            return (
              <a
                key={i}
                href={element.href}
                className="help-link"
                onClick={(event) => {
                  event.preventDefault();
                  openExternal(element.href);
                }}
              >
                {element.text}
              </a>
            );
          case "topicLink":
            return (
              <a
                key={i}
                href={`#help-section-${element.sectionId ?? element.topicId}`}
                className="help-link"
                data-topic-link={element.topicId}
                onClick={(event) => {
                  event.preventDefault();
                  navigate(element.topicId, element.sectionId);
                }}
              >
                {element.text}
              </a>
            );
        }
      })}
    </>
  );
}

function Items({ items }: { items: Inline[] }) {
  return (
    <>
      {items.map((item, i) => (
        <li key={i}>
          <InlineContent content={item} />
        </li>
      ))}
    </>
  );
}

function FaqList({ items }: { items: FaqItem[] }) {
  const [open, setOpen] = useState<number | null>(null);
  return (
    <div className="help-faq">
      {items.map((item, i) => (
        <div key={i} className={`help-faq-item${open === i ? " is-open" : ""}`}>
          <button type="button" className="help-faq-question" aria-expanded={open === i} onClick={() => setOpen(open === i ? null : i)}>
            <span className={`chevron${open === i ? " is-open" : ""}`} aria-hidden="true" />
            {item.question}
          </button>
          {open === i && (
            <p className="help-faq-answer">
              <InlineContent content={item.answer} />
            </p>
          )}
        </div>
      ))}
    </div>
  );
}

function OperatorTable() {
  return (
    <div className="help-table-wrap">
      <table className="help-table help-operators">
        <thead>
          <tr>
            <th>Operator</th>
            <th>What it does</th>
            <th>Example</th>
          </tr>
        </thead>
        <tbody>
          {searchOperators().map((op) => (
            <tr key={op.syntax}>
              <td>
                <code>{op.syntax}</code>
              </td>
              <td>
                <span className="help-operator-description">{op.description}</span>
                <span className="help-operator-detail">{op.detail}</span>
              </td>
              <td>
                <code>{op.example}</code>
              </td>
            </tr>
          ))}
        </tbody>
      </table>
    </div>
  );
}

function CalloutIcon({ tone }: { tone: "info" | "warning" }) {
  return (
    <LineIcon className="help-callout-icon" strokeWidth={1.8}>
      {tone === "info" ? (
        <>
          <circle cx="12" cy="12" r="9" />
          <path d="M12 11v6M12 7.5h.01" />
        </>
      ) : (
        <>
          <path d="M12 3.5l9.5 16.5h-19z" />
          <path d="M12 10v4.5M12 17.5h.01" />
        </>
      )}
    </LineIcon>
  );
}

export function Block({ block }: { block: HelpBlock }) {
  switch (block.kind) {
    case "paragraph":
      return (
        <p>
          <InlineContent content={block.content} />
        </p>
      );
    case "steps":
      return (
        <ol className="help-steps">
          <Items items={block.items} />
        </ol>
      );
    case "list":
      return (
        <ul className="help-list">
          <Items items={block.items} />
        </ul>
      );
    case "prerequisites":
      return (
        <div className="help-prerequisites">
          <p className="overline">Before you begin</p>
          <ul className="help-list">
            <Items items={block.items} />
          </ul>
        </div>
      );
    case "table":
      return (
        <div className="help-table-wrap">
          <table className="help-table">
            <thead>
              <tr>
                {block.header.map((cell, i) => (
                  <th key={i}>{cell}</th>
                ))}
              </tr>
            </thead>
            <tbody>
              {block.rows.map((row, r) => (
                <tr key={r}>
                  {row.map((cell, c) => (
                    <td key={c}>
                      <InlineContent content={cell} />
                    </td>
                  ))}
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      );
    case "callout":
      return (
        <div className={`help-callout is-${block.tone}`} role="note">
          <CalloutIcon tone={block.tone} />
          <p>
            <InlineContent content={block.content} />
          </p>
        </div>
      );
    case "faqIndex":
      return <FaqList items={block.items} />;
    case "operatorTable":
      return <OperatorTable />;
  }
}
