// The transcription text: a monospaced editor with line numbers, or, while a search is active
// and the user is not typing, the text read-only with every match marked (the current result
// more strongly, scrolled to the middle); a click switches to editing.

import { useEffect, useRef } from "react";

import { footerHint, lineCount, lineIndexAtCaret, matchCount } from "./editorRules";
import type { HighlightRange } from "./types";

export interface TextPaneProps {
  label: string;
  heading?: string; // in the compare view: "Primary: {model}" or "Version: {model}" with the date
  fileName: string;
  model: string;
  text: string;
  modified: boolean;
  saving: boolean;
  saved: boolean;
  notice: string | null; // "Stopped early. ..." for a reply that did not finish
  highlights: HighlightRange[] | null; // null: no search is active
  current: HighlightRange | null;
  editing: boolean;
  setEditing: (editing: boolean) => void;
  onChange: (text: string) => void;
  onCaretLine: (lineIndex: number | null) => void;
  footer?: React.ReactNode;
}

function MarkedText({ text, ranges, current }: { text: string; ranges: HighlightRange[]; current: HighlightRange | null }) {
  const currentMark = useRef<HTMLElement>(null);
  useEffect(() => currentMark.current?.scrollIntoView({ block: "center" }), [current?.start, text]);
  const parts: React.ReactNode[] = [];
  let at = 0;
  ranges.forEach((range, index) => {
    if (range.start < at) return;
    parts.push(text.slice(at, range.start));
    const isCurrent = current !== null && current.start === range.start;
    parts.push(
      <mark key={index} ref={isCurrent ? currentMark : undefined} className={isCurrent ? "is-current" : undefined}>
        {text.slice(range.start, range.start + range.length)}
      </mark>,
    );
    at = range.start + range.length;
  });
  parts.push(text.slice(at));
  return <>{parts}</>;
}

export function TextPane(props: TextPaneProps) {
  const { text, highlights, editing } = props;
  const gutter = useRef<HTMLDivElement>(null);
  const readOnly = highlights !== null && !editing;
  const numbers = Array.from({ length: Math.max(1, text.split("\n").length) }, (_, i) => i + 1).join("\n");
  return (
    <section className="text-pane" aria-label={props.label}>
      <header className="text-pane-head">
        {props.heading ? (
          <span className="text-pane-file">{props.heading}</span>
        ) : (
          <>
            <span className="text-pane-file">{props.fileName}</span>
            <span className="text-pane-model">Viewing: {props.model}</span>
          </>
        )}
        {props.modified && <span className="badge is-warning">Modified</span>}
        {highlights !== null && <span className="badge is-tint">{matchCount(highlights.length)}</span>}
        <span className="text-pane-count">{lineCount(text)}</span>
        {props.saving ? (
          <span className="spinner is-small" role="status" aria-label="Saving" />
        ) : (
          props.saved && !props.modified && <span className="saved-mark" aria-label="Saved">✓</span>
        )}
      </header>
      {props.notice && <p className="callout text-pane-notice">{props.notice}</p>}
      <div className="text-body">
        <div ref={gutter} className="text-gutter" aria-hidden="true">
          {numbers}
        </div>
        {readOnly ? (
          <div className="text-view" role="textbox" aria-readonly="true" tabIndex={0} onClick={() => props.setEditing(true)}>
            <MarkedText text={text} ranges={highlights} current={props.current} />
          </div>
        ) : (
          <textarea
            className="text-input"
            value={text}
            spellCheck={false}
            placeholder="Transcription will appear here..."
            aria-label="Transcription text"
            onChange={(event) => props.onChange(event.target.value)}
            onScroll={(event) => {
              if (gutter.current) gutter.current.scrollTop = event.currentTarget.scrollTop;
            }}
            onSelect={(event) => props.onCaretLine(lineIndexAtCaret(text, event.currentTarget.selectionStart))}
          />
        )}
      </div>
      {props.footer}
    </section>
  );
}

export function EditorFooter(props: {
  autosave: boolean;
  setAutosave: (on: boolean) => void;
  readOnly: boolean;
  hasPage: boolean;
  modified: boolean;
  saving: boolean;
  onSave: () => void;
}) {
  return (
    <footer className="text-pane-foot">
      <label className="autosave-box">
        <input type="checkbox" checked={props.autosave} onChange={(event) => props.setAutosave(event.target.checked)} />
        Autosave
      </label>
      <span className="text-pane-hint">{footerHint(props.hasPage, props.readOnly)}</span>
      <button type="button" className="primary-button is-small" disabled={!props.modified || props.saving} onClick={props.onSave}>
        {props.saving ? "Saving..." : "Save"}
      </button>
    </footer>
  );
}
