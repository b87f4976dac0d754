// The row's status mark: a check for a finished batch, a cross for a failed one, a clock for one
// under way or waiting at the provider, a page for the rest.

import type { ReactNode } from "react";

import { LineIcon } from "../shell/LineIcon";

import { statusIcon } from "./transcriptionsRules";

const SHAPES: Record<ReturnType<typeof statusIcon>, ReactNode> = {
  done: <path d="M5 12.5l4.5 4.5L19 7.5" />,
  failed: <path d="M7 7l10 10M17 7L7 17" />,
  waiting: (
    <>
      <circle cx="12" cy="12" r="8" />
      <path d="M12 7.5V12l3 2" />
    </>
  ),
  document: (
    <>
      <path d="M6.5 3.5h7l4 4v13h-11z" />
      <path d="M13.5 3.5v4h4" />
    </>
  ),
};

export function StatusIcon({ status }: { status: string }) {
  const kind = statusIcon(status);
  return (
    <span className={`batch-status is-${kind}`} aria-hidden="true">
      <LineIcon size={18}>{SHAPES[kind]}</LineIcon>
    </span>
  );
}
