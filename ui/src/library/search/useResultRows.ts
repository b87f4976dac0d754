// The rows of the results list, read from the core a block at a time for the part that is drawn.
// While a search runs the shown blocks are read again at most every ROWS_REFRESH_MS, so a sorted
// view follows the run without a request per hand-over.

import { useEffect, useRef, useState } from "react";

import { loadRows } from "./searchActions";
import type { LibrarySearchResult, SearchSort } from "./types";

const BLOCK = 100;
const ROWS_REFRESH_MS = 500;

export interface ResultRows {
  /** The row at an index, when its block has arrived. */
  row(index: number): LibrarySearchResult | undefined;
  /** Rows the current order holds (a sorted order may trail a running search). */
  total: number;
}

export function useResultRows(version: number, running: boolean, sort: SearchSort, first: number, last: number): ResultRows {
  const [blocks, setBlocks] = useState<Map<number, LibrarySearchResult[]>>(new Map());
  const [total, setTotal] = useState(0);
  const loaded = useRef<{ key: string; at: number }>({ key: "", at: 0 });
  const sortKey = `${sort.key}:${sort.dir}`;

  useEffect(() => setBlocks(new Map()), [sortKey]);

  useEffect(() => {
    const wanted: number[] = [];
    for (let block = Math.floor(first / BLOCK); block * BLOCK < Math.max(last, first + 1); block += 1) wanted.push(block);
    const key = `${sortKey}|${version}|${wanted.join(",")}`;
    if (loaded.current.key === key) return;
    const wait = running ? Math.max(0, loaded.current.at + ROWS_REFRESH_MS - Date.now()) : 0;
    let cancelled = false;
    const timer = setTimeout(() => {
      loaded.current = { key, at: Date.now() };
      for (const block of wanted) {
        loadRows(block * BLOCK, BLOCK, sort)
          .then((reply) => {
            if (cancelled) return;
            setTotal(reply.total);
            setBlocks((known) => new Map(known).set(block, reply.rows));
          })
          .catch((error: unknown) => console.error("[Library] rows failed:", error));
      }
    }, wait);
    return () => {
      cancelled = true;
      clearTimeout(timer);
    };
  }, [sortKey, version, running, first, last, sort]);

  return { row: (index) => blocks.get(Math.floor(index / BLOCK))?.[index % BLOCK], total };
}
