// The frame every line-drawn icon is drawn in: a 24-unit square, rounded strokes in the current
// text colour, hidden from screen readers (the control or text beside it says what it means).

import type { ReactNode } from "react";

export function LineIcon({
  children,
  className,
  size,
  strokeWidth = 2,
}: {
  children: ReactNode;
  className?: string;
  /** Width and height in pixels; without it the stylesheet sizes the icon. */
  size?: number;
  strokeWidth?: number;
}) {
  return (
    <svg
      className={className}
      viewBox="0 0 24 24"
      width={size}
      height={size}
      fill="none"
      stroke="currentColor"
      strokeWidth={strokeWidth}
      strokeLinecap="round"
      strokeLinejoin="round"
      aria-hidden="true"
    >
      {children}
    </svg>
  );
}
