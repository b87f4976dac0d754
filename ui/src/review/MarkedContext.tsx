// A result's context with the matched words (between ⟦ and ⟧) marked.

export function MarkedContext({ context }: { context: string }) {
  const parts = context.split(/⟦|⟧/);
  return (
    <>
      {parts.map((part, i) => (i % 2 === 1 ? <mark key={i}>{part}</mark> : <span key={i}>{part}</span>))}
    </>
  );
}
