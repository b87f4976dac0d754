// The compare view's right-hand side: the target (a version, or the primary as "primary"), its
// working text and its save. Saving a target that is the primary saves the page's own text.

import { useCallback, useEffect, useState } from "react";

import { errorText, log } from "./editorCommands";
import { saveCaptured, type SaveTarget } from "./useWorkingText";
import type { CompareTarget, PageRecord, VersionRecord } from "./types";

export const PRIMARY_TARGET = "primary";

export function targetOf(page: PageRecord, version: VersionRecord | null): CompareTarget {
  if (!version) {
    return { versionId: PRIMARY_TARGET, model: page.model, timestamp: page.timestamp, transcription: page.transcription, stoppedEarly: page.stoppedEarly };
  }
  return { versionId: version.versionId, model: version.model, timestamp: version.timestamp, transcription: version.transcription, stoppedEarly: version.stoppedEarly };
}

export function useCompare(saveTo: SaveTarget | null, pageId: string | null) {
  const [target, setTarget] = useState<CompareTarget | null>(null);
  const [text, setText] = useState("");
  const [modified, setModified] = useState(false);
  const [saving, setSaving] = useState(false);
  const [showDiff, setShowDiff] = useState(false);

  useEffect(() => {
    setTarget(null);
    setShowDiff(false);
  }, [pageId]);

  const open = useCallback((next: CompareTarget) => {
    setTarget(next);
    setText(next.transcription);
    setModified(false);
  }, []);
  const close = useCallback(() => {
    setTarget(null);
    setShowDiff(false);
  }, []);
  const change = useCallback((next: string) => {
    setText(next);
    setModified(true);
  }, []);

  const save = useCallback(async () => {
    if (!saveTo || !target || !pageId || !modified) return;
    const primary = target.versionId === PRIMARY_TARGET;
    setSaving(true);
    try {
      await saveCaptured(saveTo, { pageId, versionId: primary ? null : target.versionId, text, pending: null });
      setModified(false);
    } catch (error) {
      log("error", primary ? `Failed to save: ${errorText(error)}` : `Failed to save version: ${errorText(error)}`);
    } finally {
      setSaving(false);
    }
  }, [saveTo, target, pageId, text, modified]);

  return { target, text, modified, saving, showDiff, setShowDiff, open, close, change, save };
}

export type Compare = ReturnType<typeof useCompare>;
