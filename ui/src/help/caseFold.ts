// Case-insensitive finding that reports positions in the original text. Lower-casing can change
// a string's length (İ becomes two code units), so a position found in a lower-cased copy is
// mapped back through `origin` instead of being used on the original directly. Every position
// here is a UTF-16 offset into the original text.

export interface FoldedText {
  /** The text lower-cased one code point at a time. */
  folded: string;
  /** origin[i] is the original offset of folded unit i; origin[folded.length] is the text's length. */
  origin: number[];
}

export function foldCase(text: string): FoldedText {
  const parts: string[] = [];
  const origin: number[] = [];
  for (let at = 0; at < text.length; ) {
    const char = String.fromCodePoint(text.codePointAt(at)!);
    const lower = char.toLowerCase();
    for (let k = 0; k < lower.length; k += 1) origin.push(at);
    parts.push(lower);
    at += char.length;
  }
  origin.push(text.length);
  return { folded: parts.join(""), origin };
}

/** The query as it is compared: the same folding as the text, so both sides agree. */
export function foldQuery(query: string): string {
  return foldCase(query).folded;
}

export interface Occurrence {
  start: number;
  end: number;
}

/**
 * Non-overlapping occurrences of `needle` (already folded) in the folded text, at most `limit`,
 * as ranges of the original text. The needle is taken literally.
 */
export function findOccurrences(text: FoldedText, needle: string, limit = Infinity): Occurrence[] {
  const found: Occurrence[] = [];
  if (needle.length === 0) return found;
  for (let at = text.folded.indexOf(needle); at >= 0 && found.length < limit; at = text.folded.indexOf(needle, at + needle.length)) {
    found.push({ start: text.origin[at], end: text.origin[at + needle.length] });
  }
  return found;
}
