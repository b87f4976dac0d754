// A list that draws only the rows in view (plus a few either side), so a batch of thousands of
// pages scrolls like one of ten. Each row has a height known before it is drawn.

import { useMemo, useState, type ReactNode } from "react";

import { rowOffsets, visibleRows } from "./windowing";

export interface WindowedListProps<T> {
  items: readonly T[];
  rowHeight: (item: T) => number;
  /** The list grows with its rows up to this height, then scrolls. */
  maxHeight: number;
  itemKey: (item: T, index: number) => string;
  renderRow: (item: T, index: number) => ReactNode;
  className?: string;
  label?: string;
}

export function WindowedList<T>(props: WindowedListProps<T>) {
  const { items, rowHeight, maxHeight, itemKey, renderRow, className, label } = props;
  const [scrollTop, setScrollTop] = useState(0);
  const offsets = useMemo(() => rowOffsets(items.map(rowHeight)), [items, rowHeight]);
  const total = offsets[offsets.length - 1];
  const height = Math.min(maxHeight, total);
  const { first, end } = visibleRows(offsets, scrollTop, height);
  const rows: ReactNode[] = [];
  for (let index = first; index < end; index++) {
    rows.push(
      <div
        key={itemKey(items[index], index)}
        className="windowed-row"
        role="listitem"
        style={{ top: offsets[index], height: offsets[index + 1] - offsets[index] }}
      >
        {renderRow(items[index], index)}
      </div>,
    );
  }
  return (
    <div
      className={`windowed-list${className ? ` ${className}` : ""}`}
      style={{ height }}
      role="list"
      aria-label={label}
      onScroll={(event) => setScrollTop(event.currentTarget.scrollTop)}
    >
      <div className="windowed-space" style={{ height: total }}>
        {rows}
      </div>
    </div>
  );
}
