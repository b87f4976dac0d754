// Marks every occurrence of the query in a text for the results list. The query is matched as
// literal text, never as a pattern; the view draws the pieces as text, never as markup.

import { findOccurrences, foldCase, foldQuery } from "./caseFold";
import { searchableQuery } from "./helpSearch";

export interface TextPiece {
  text: string;
  marked: boolean;
}

export function highlightPieces(text: string, query: string): TextPiece[] {
  const trimmed = searchableQuery(query);
  const occurrences = trimmed === null ? [] : findOccurrences(foldCase(text), foldQuery(trimmed));
  const pieces: TextPiece[] = [];
  let at = 0;
  for (const { start, end } of occurrences) {
    if (start > at) pieces.push({ text: text.slice(at, start), marked: false });
    pieces.push({ text: text.slice(start, end), marked: true });
    at = end;
  }
  if (at < text.length || pieces.length === 0) pieces.push({ text: text.slice(at), marked: false });
  return pieces;
}
