// The list of saved batches: read when the screen opens, when the working folder changes, when
// the number of batches waiting at the provider changes (one came back), and on request.

import { useCallback, useEffect, useRef, useState } from "react";

import { errorText } from "../processing/runCommands";
import { useAppState } from "../state/store";
import { loadListing, log } from "./transcriptionsActions";
import type { TranscriptionsListing } from "./types";

export function useTranscriptions() {
  const folder = useAppState((state) => state.workingDirectoryHandle);
  const waitingCount = useAppState((state) => Object.keys(state.remoteProgress).length);
  const activeTask = useAppState((state) => (state.activeTask ? `${state.activeTask.batchId}:${state.activeTask.status}` : ""));
  const [listing, setListing] = useState<TranscriptionsListing | null>(null);
  const [loading, setLoading] = useState(false);
  const reads = useRef(0);

  const reload = useCallback(async () => {
    if (!folder) return;
    const read = ++reads.current;
    setLoading(true);
    try {
      const next = await loadListing();
      if (read === reads.current) setListing(next);
    } catch (error) {
      // The list stays as it was.
      if (read === reads.current) log("error", `Failed to load batches: ${errorText(error)}`);
    } finally {
      if (read === reads.current) setLoading(false);
    }
  }, [folder]);

  useEffect(() => {
    void reload();
  }, [reload, waitingCount, activeTask]);

  return { listing, loading, reload };
}
