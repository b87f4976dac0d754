// What the browser of a library watches of its batch clean-ups: the pages a live run or the
// collected batch jobs have cleaned (the rows' clean-up status is read again when they grow),
// and the end of a live run (its planning may have counted pages afresh, so the folder is
// listed again).

import { useEffect, useState } from "react";

import { useAppState } from "../../state/store";

export interface BatchCleanupChanges {
  /** Changes whenever the live run or a batch record of the library has cleaned more pages. */
  cleaned: string;
  /** The start of the library's live run that ended last; null while none has. Clearing the
   * ended run (closing its dialog) leaves it as it is. */
  runEnded: string | null;
}

export function useBatchCleanupChanges(libraryId: string | null): BatchCleanupChanges {
  const cleaned = useAppState((state) => {
    const live = state.libraryBatchCleanup;
    const liveCleaned = live && live.libraryId === libraryId ? live.progress.pagesCleaned : 0;
    const records = state.libraryRemoteCleanups.filter((record) => record.libraryId === libraryId);
    return [liveCleaned, ...records.map((record) => record.cleaned)].join(",");
  });
  const ended = useAppState((state) => {
    const live = state.libraryBatchCleanup;
    return live && live.libraryId === libraryId && live.status !== "running" ? live.startedAt : null;
  });
  const [runEnded, setRunEnded] = useState(ended);
  useEffect(() => {
    if (ended !== null) setRunEnded(ended);
  }, [ended]);
  return { cleaned, runEnded };
}
