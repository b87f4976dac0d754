// "Advanced Search": fields that the core turns into a query of the search language, so the panel
// offers nothing the language cannot say.

import { useEffect, useRef, useState } from "react";

import { invoke } from "../../bootstrap/bridge";
import type { AdvancedFields } from "./types";

const LEVEL_NAMES = ["Strictest", "Strict", "Auto", "Broad", "Broadest"];

const EMPTY: AdvancedFields = {
  word: "",
  mode: "ocr",
  level: 3,
  nearWord: "",
  nearDistance: 5,
  exclude: "",
  excludeScope: "near",
  excludeDistance: 20,
};

function hint(fields: AdvancedFields, near: boolean): string {
  if (near && fields.mode === "ocr") {
    return "Finds both words within the given number of words, in any order, tolerating OCR misreads. The slider shifts tolerance stricter or broader.";
  }
  if (near) return "Finds both exact words within the given number of words, in any order.";
  if (fields.mode === "ocr") {
    return "Tolerates OCR misreads and split/hyphenated words; phrases match in order with up to 2 stray words between. Auto scales tolerance with word length; the slider shifts it stricter or broader.";
  }
  return "Whole word or exact phrase. Wildcards work here: M?loney, Car*.";
}

function Switch<T extends string>(props: { value: T; options: [T, string][]; label: string; onChange: (value: T) => void }) {
  return (
    <div className="advanced-switch" role="radiogroup" aria-label={props.label}>
      {props.options.map(([value, text]) => (
        <button
          key={value}
          type="button"
          role="radio"
          aria-checked={props.value === value}
          className={props.value === value ? "chip is-on" : "chip"}
          onClick={() => props.onChange(value)}
        >
          {text}
        </button>
      ))}
    </div>
  );
}

export function AdvancedSearchPanel(props: { onApply: (query: string) => void; onClose: () => void }) {
  const [fields, setFields] = useState<AdvancedFields>(EMPTY);
  const [near, setNear] = useState(false);
  const ref = useRef<HTMLDivElement>(null);
  const { onClose } = props;
  useEffect(() => {
    const onPress = (event: MouseEvent) => {
      if (ref.current && !ref.current.contains(event.target as Node)) onClose();
    };
    document.addEventListener("mousedown", onPress);
    return () => document.removeEventListener("mousedown", onPress);
  }, [onClose]);
  const change = (partial: Partial<AdvancedFields>) => setFields({ ...fields, ...partial });
  const apply = async () => {
    const { query } = await invoke("search_build_query", near ? fields : { ...fields, nearWord: "" });
    if (!query) props.onClose();
    else props.onApply(query);
  };

  return (
    <div className="advanced-panel card" ref={ref} role="dialog" aria-label="Advanced Search">
      <h3 className="section-title">Advanced Search</h3>
      <section className="advanced-section">
        <div className="advanced-section-head">
          <span className="field-label">{near ? "Words near each other" : "Word or phrase"}</span>
          <Switch value={fields.mode} label="Match mode" options={[["ocr", "OCR-tolerant"], ["exact", "Exact"]]} onChange={(mode) => change({ mode })} />
        </div>
        <input
          className="input"
          aria-label={near ? "Word 1" : "Word or phrase"}
          placeholder={near ? "Word 1 (e.g., John)" : "e.g., Maloney or John Henry Harrington"}
          value={fields.word}
          onChange={(event) => change({ word: event.target.value })}
        />
        {near && (
          <div className="advanced-near">
            <input className="input" aria-label="Word 2" placeholder="Word 2 (e.g., Maloney)" value={fields.nearWord} onChange={(event) => change({ nearWord: event.target.value })} />
            <span>within</span>
            <input className="input advanced-number" type="number" min={1} max={50} aria-label="Words apart" value={fields.nearDistance} onChange={(event) => change({ nearDistance: Number(event.target.value) })} />
            <span>words (any order)</span>
          </div>
        )}
        {fields.mode === "ocr" && (
          <div className="advanced-level">
            <span className="field-hint">Stricter</span>
            <input type="range" min={1} max={5} step={1} aria-label="OCR tolerance level" value={fields.level} onChange={(event) => change({ level: Number(event.target.value) })} />
            <span className="field-hint">Broader</span>
            <span className="advanced-level-name">{LEVEL_NAMES[fields.level - 1]}</span>
          </div>
        )}
        <button type="button" className="link-button" onClick={() => setNear(!near)}>
          {near ? "− Remove nearby word" : "+ Add a nearby word"}
        </button>
        <p className="field-hint">{hint(fields, near)}</p>
      </section>
      <section className="advanced-section">
        <div className="advanced-section-head">
          <span className="field-label">Exclude words</span>
          <Switch value={fields.excludeScope} label="Exclude scope" options={[["near", "Near results"], ["page", "Whole page"]]} onChange={(excludeScope) => change({ excludeScope })} />
        </div>
        <input className="input" aria-label="Exclude words" placeholder="e.g., obituary, advertisement, for sale" value={fields.exclude} onChange={(event) => change({ exclude: event.target.value })} />
        {fields.excludeScope === "near" && (
          <div className="advanced-near">
            <span>within</span>
            <input className="input advanced-number" type="number" min={1} max={50} aria-label="Exclude distance" value={fields.excludeDistance} onChange={(event) => change({ excludeDistance: Number(event.target.value) })} />
            <span>words of a result</span>
          </div>
        )}
        <p className="field-hint">
          Comma-separated; multi-word entries match as exact phrases.{" "}
          {fields.excludeScope === "near" ? "Drops only results that have these nearby; the rest of the page still matches." : "Drops any page containing them."}
        </p>
      </section>
      <p className="field-hint advanced-forms">
        Builds queries such as <code>~"John Harrington"~2</code>, <code>"john~ carter~"~5</code> and <code>-obituary~20</code>.
      </p>
      <div className="advanced-buttons">
        <button type="button" className="secondary-button" onClick={props.onClose}>
          Cancel
        </button>
        <button type="button" className="primary-button" onClick={() => void apply()}>
          Apply
        </button>
      </div>
    </div>
  );
}
