// The search language's operators as the core lists them. The bootstrap fetches the list once
// from the host, before the help is first used, so the help never carries a copy of its own.

import type { SearchOperator } from "./types";

let operators: readonly SearchOperator[] = [];

export function setSearchOperators(list: readonly SearchOperator[]): void {
  operators = list;
}

export function searchOperators(): readonly SearchOperator[] {
  return operators;
}
