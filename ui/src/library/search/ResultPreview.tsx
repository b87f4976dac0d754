// The page text a chosen result was found in, with the match marked, shown beside the list until
// the document viewer takes its place.

import { useEffect, useRef, useState } from "react";

import { loadResultPage } from "./searchActions";
import type { LibrarySearchResult } from "./types";

export function ResultPreview({ result }: { result: LibrarySearchResult | undefined }) {
  const [text, setText] = useState<string | null>(null);
  const mark = useRef<HTMLElement>(null);
  useEffect(() => {
    setText(null);
    if (!result) return;
    let cancelled = false;
    loadResultPage(result)
      .then((page) => !cancelled && setText(page?.text ?? ""))
      .catch(() => !cancelled && setText(""));
    return () => {
      cancelled = true;
    };
  }, [result]);
  useEffect(() => mark.current?.scrollIntoView({ block: "center" }), [text]);

  if (!result) return <div className="result-preview result-preview-empty">Choose a result to read its page.</div>;
  const end = result.matchStart + result.matchLength;
  return (
    <div className="result-preview" aria-label="Page text">
      <div className="result-preview-head">
        <span className="result-preview-title">{result.fileName}</span>
        <span className="library-muted">
          Page {result.pageNumber} · {result.source === "cleanup" ? "AI clean-up" : "OCR text"}
        </span>
      </div>
      {text === null ? (
        <p className="library-muted">Loading…</p>
      ) : text === "" ? (
        <p className="library-muted">This page can no longer be read.</p>
      ) : (
        <pre className="result-preview-text">
          {text.slice(0, result.matchStart)}
          <mark ref={mark}>{text.slice(result.matchStart, end)}</mark>
          {text.slice(end)}
        </pre>
      )}
    </div>
  );
}
