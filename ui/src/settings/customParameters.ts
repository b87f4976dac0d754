// The rules of the primary model's custom parameters: how a typed value is stored, the name a
// new entry gets, and renames. No React here. Every change returns a whole new map (the map is
// written whole), built with own properties only, so a name such as "__proto__" or "toString"
// is a parameter like any other.

export type ParameterValue = string | number | boolean;
export type CustomParameters = Record<string, ParameterValue>;

/** A typed value as it will be stored, with a note when the text is kept as text on purpose. */
export type TypedValue = { value: ParameterValue; note?: string } | { refused: string };

/** A rename, or why it was refused (the map then stays as it was). */
export type RenameOutcome = { params: CustomParameters } | { refused: string };

// Numbers as a request body can carry them: decimal, with an optional fraction and exponent.
const DECIMAL_NUMBER = /^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$/;
// Texts a script would read as numbers but a JSON body cannot hold as one.
const NOT_DECIMAL_NUMBER = /^[+-]?(0[xX][0-9a-fA-F]+|0[oO][0-7]+|0[bB][01]+|Infinity|NaN)$/;

const hasName = (params: CustomParameters, name: string) => Object.prototype.hasOwnProperty.call(params, name);

/**
 * "true"/"false" become booleans and a decimal number its number; everything else, blank text
 * included, stays text. Hexadecimal, "Infinity" and "NaN" stay text with a note saying so, and
 * a number too large to hold is refused rather than stored as something else.
 */
export function customParameterValue(text: string): TypedValue {
  if (text === "true") return { value: true };
  if (text === "false") return { value: false };
  const trimmed = text.trim();
  if (NOT_DECIMAL_NUMBER.test(trimmed)) {
    return { value: text, note: `"${trimmed}" is stored as text: numbers are written as finite decimals, such as 0.5 or 1e-3.` };
  }
  if (!DECIMAL_NUMBER.test(trimmed)) return { value: text };
  const number = Number(trimmed);
  if (!Number.isFinite(number)) return { refused: `${trimmed} is too large to store as a number.` };
  return { value: number };
}

/** "param_" followed by (number of entries + 1), or the next number whose name is free. */
export function nextParameterName(params: CustomParameters): string {
  let number = Object.keys(params).length + 1;
  while (hasName(params, `param_${number}`)) number += 1;
  return `param_${number}`;
}

export function addParameter(params: CustomParameters): CustomParameters {
  return { ...params, ...Object.fromEntries([[nextParameterName(params), ""]]) };
}

/** Moves the value to the new name, keeping the entry's place; the same name changes nothing. */
export function renameParameter(params: CustomParameters, from: string, to: string): RenameOutcome {
  if (from === to || !hasName(params, from)) return { params };
  if (to.trim() === "") return { refused: "A parameter needs a name." };
  if (hasName(params, to)) return { refused: `There is already a parameter named "${to}".` };
  return { params: Object.fromEntries(Object.entries(params).map(([name, value]) => [name === from ? to : name, value])) };
}

export function setParameterValue(params: CustomParameters, name: string, value: ParameterValue): CustomParameters {
  return Object.fromEntries(Object.entries(params).map(([key, old]) => [key, key === name ? value : old]));
}

export function removeParameter(params: CustomParameters, name: string): CustomParameters {
  return Object.fromEntries(Object.entries(params).filter(([key]) => key !== name));
}
