import { highlightPieces } from "./highlight";

/** `text` with every occurrence of the query marked; both are drawn as text, never as markup. */
export function Highlighted({ text, query }: { text: string; query: string }) {
  return (
    <>
      {highlightPieces(text, query).map((piece, i) => (piece.marked ? <mark key={i}>{piece.text}</mark> : piece.text))}
    </>
  );
}
