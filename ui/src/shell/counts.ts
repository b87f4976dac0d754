// The one rule for a count shown with its noun: "1 PDF", "2 PDFs", "0 files".

/** `n` with the noun in the singular for exactly one, else the plural (`one` + "s" unless given). */
export function countOf(n: number, one: string, many = `${one}s`): string {
  return `${n} ${n === 1 ? one : many}`;
}
