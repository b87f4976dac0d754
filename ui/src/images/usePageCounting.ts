// Counts the queue's PDFs one at a time. A PDF whose count fails is remembered as failed (with
// its reason) while the screen is shown; a new pass starts only when the set of PDFs still to
// count changes, and the running pass is abandoned at that moment.

import { useEffect, useMemo, useState } from "react";

import { invoke } from "../bootstrap/bridge";
import { appStore } from "../state/store";
import type { QueueFile } from "../state/types";
import { uncountedPdfIds } from "./pageTotals";

export function usePageCounting(files: readonly QueueFile[]): ReadonlyMap<string, string> {
  const [failures, setFailures] = useState<ReadonlyMap<string, string>>(new Map());
  const failedIds = useMemo(() => new Set(failures.keys()), [failures]);
  const pending = uncountedPdfIds(files, failedIds);
  const passKey = pending.join("\n");

  useEffect(() => {
    if (pending.length === 0) return;
    let abandoned = false;
    (async () => {
      for (const id of pending) {
        if (abandoned) return;
        const file = appStore().getState().files.find((candidate) => candidate.id === id);
        if (!file) continue;
        try {
          const pageCount = await invoke("pdf_page_count", { path: file.path });
          if (!abandoned) appStore().getState().updateFile(id, { pageCount });
        } catch (error) {
          if (abandoned) return;
          const reason = error instanceof Error ? error.message : String(error);
          setFailures((previous) => new Map(previous).set(id, reason));
        }
      }
    })();
    return () => {
      abandoned = true;
    };
    // The pass depends on the set of PDFs to count, not on the list's identity.
  }, [passKey]);

  return failures;
}
