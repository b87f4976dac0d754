// The dialog's gathering, planning and estimate: the scope is gathered once when the dialog
// opens, planned again when the skip option changes, and estimated again when the provider,
// model or mode changes. Closing the dialog stops a gathering or planning in progress.

import { useEffect, useState } from "react";

import { bridge, invoke } from "../../bootstrap/bridge";
import { appStore } from "../../state/store";
import { COUNTING_EVENT, FOUND_EVENT, cancelPlanning } from "./batchCleanupActions";
import type { CleanupScopeRequest } from "./types";

export interface CleanupPlanView {
  found: number;
  gathered: { label: string; fileCount: number; waitingJobs: number } | null;
  pagesTotal: number | null;
  estimate: { text: string; dollars: number | null } | null;
  progressText: string | null; // "Counting pages… {done} of {total} files"
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

export function useCleanupPlan(
  scope: CleanupScopeRequest,
  skipCleaned: boolean,
  choice: { provider: string; model: string; batch: boolean },
  onNothingFound: () => void,
): CleanupPlanView {
  const [found, setFound] = useState(0);
  const [gathered, setGathered] = useState<CleanupPlanView["gathered"]>(null);
  const [pagesTotal, setPagesTotal] = useState<number | null>(null);
  const [estimate, setEstimate] = useState<CleanupPlanView["estimate"]>(null);
  const [progressText, setProgressText] = useState<string | null>(null);

  useEffect(() => {
    const stops = [
      bridge().onHostEvent(FOUND_EVENT, (payload) => setFound(Number((payload as { found?: number }).found ?? 0))),
      bridge().onHostEvent(COUNTING_EVENT, (payload) => setProgressText(String((payload as { text?: string }).text ?? ""))),
    ];
    let live = true;
    invoke("library_cleanup_gather", { id: scope.libraryId, folders: scope.folders, files: scope.files })
      .then((reply) => {
        if (!live) return;
        if (reply.fileCount === 0) {
          appStore().getState().addLog({ level: "warning", message: "No PDFs to clean in what you selected." });
          onNothingFound();
          return;
        }
        setGathered(reply);
      })
      .catch((error: unknown) => {
        if (!live) return;
        appStore().getState().addLog({ level: "warning", message: messageOf(error) });
        onNothingFound();
      });
    return () => {
      live = false;
      stops.forEach((stop) => stop());
      cancelPlanning();
    };
    // The scope is fixed for the dialog's life.
  }, []);

  useEffect(() => {
    if (!gathered) return;
    let live = true;
    setPagesTotal(null);
    invoke("library_cleanup_plan", { skipCleaned })
      .then((reply) => live && setPagesTotal(reply.pagesTotal))
      .catch((error: unknown) => live && setProgressText(messageOf(error)));
    return () => {
      live = false;
    };
  }, [gathered, skipCleaned]);

  useEffect(() => {
    if (pagesTotal === null || !choice.provider) return;
    let live = true;
    invoke("library_cleanup_estimate", choice)
      .then((reply) => live && setEstimate(reply))
      .catch(() => live && setEstimate(null));
    return () => {
      live = false;
    };
  }, [pagesTotal, choice.provider, choice.model, choice.batch]);

  return { found, gathered, pagesTotal, estimate: pagesTotal === null ? null : estimate, progressText };
}
