// The difference view: the two texts side by side, deletions marked on the left and additions on
// the right, a changed word marked with its differing characters more strongly. Both sides scroll
// together in proportion; clicking a side turns it into an editable text box.

import { useEffect, useRef, useState } from "react";

import { editorCommands } from "./editorCommands";
import { lineCount } from "./editorRules";
import type { CharRun, DiffEntry } from "./types";

type Side = "left" | "right";

function Chars({ runs, kind }: { runs: CharRun[]; kind: string }) {
  return (
    <span className={`diff-mark is-${kind}`}>
      {runs.map((run, i) => (run.differs ? <strong key={i}>{run.text}</strong> : <span key={i}>{run.text}</span>))}
    </span>
  );
}

function sideOf(entries: DiffEntry[], side: Side): React.ReactNode[] {
  const marked = side === "left" ? "deleted" : "inserted";
  return entries.map((entry, i) => {
    const part = side === "left" ? entry.left : entry.right;
    if (!part) return null;
    if (entry.kind === "equal") return <span key={i}>{part.text}</span>;
    if (entry.kind === "changed" && part.chars) return <Chars key={i} runs={part.chars} kind={marked} />;
    return (
      <span key={i} className={`diff-mark is-${marked}`}>
        {part.text}
      </span>
    );
  });
}

export interface DiffSideProps {
  title: string;
  text: string;
  onChange: (text: string) => void;
  onSave: () => void;
  footer: React.ReactNode;
}

export function DiffView({ left, right }: { left: DiffSideProps; right: DiffSideProps }) {
  const [entries, setEntries] = useState<DiffEntry[]>([]);
  const [editing, setEditing] = useState<Side | null>(null);
  const panes = { left: useRef<HTMLDivElement>(null), right: useRef<HTMLDivElement>(null) };

  useEffect(() => {
    let current = true;
    const timer = window.setTimeout(() => {
      editorCommands
        .diff(left.text, right.text)
        .then((found) => current && setEntries(found))
        .catch(() => current && setEntries([]));
    }, 150);
    return () => {
      current = false;
      window.clearTimeout(timer);
    };
  }, [left.text, right.text]);

  // The other side follows in proportion to its own length.
  const follow = (from: Side) => (event: React.UIEvent<HTMLElement>) => {
    const source = event.currentTarget;
    const other = panes[from === "left" ? "right" : "left"].current;
    const range = source.scrollHeight - source.clientHeight;
    if (!other || range <= 0) return;
    other.scrollTop = (source.scrollTop / range) * (other.scrollHeight - other.clientHeight);
  };

  const column = (side: Side, props: DiffSideProps) => (
    <section className="diff-side" aria-label={props.title}>
      <header className="diff-head">
        <span className="diff-title">{props.title}</span>
        <span className={`badge ${side === "left" ? "is-deleted" : "is-inserted"}`}>{side === "left" ? "Deletions" : "Additions"}</span>
        <span className="text-pane-count">{lineCount(props.text)}</span>
      </header>
      {editing === side ? (
        <textarea
          ref={panes[side] as unknown as React.RefObject<HTMLTextAreaElement>}
          className="text-input diff-text"
          value={props.text}
          autoFocus
          spellCheck={false}
          onChange={(event) => props.onChange(event.target.value)}
          onScroll={follow(side)}
          onKeyDown={(event) => {
            if ((event.ctrlKey || event.metaKey) && event.key.toLowerCase() === "s") {
              event.preventDefault();
              props.onSave();
            }
          }}
          onBlur={() => setEditing(null)}
        />
      ) : (
        <div ref={panes[side]} className="diff-text" onScroll={follow(side)} onClick={() => setEditing(side)}>
          {sideOf(entries, side)}
        </div>
      )}
      {props.footer}
    </section>
  );

  return (
    <div className="diff-view">
      {column("left", left)}
      {column("right", right)}
    </div>
  );
}
