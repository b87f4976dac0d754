// The text being edited and how it is saved. The text travels with the page and version it
// belongs to, so when the page or the viewed version changes, the edit left behind is saved
// for that page (autosave on) or dropped (autosave off) before the next text is shown; a save
// that is still running then finishes on its own page. Saves go through the editor's one queue.

import { useCallback, useEffect, useRef, useState } from "react";

import { AUTOSAVE_DELAY_MS, modifiedAfterSave } from "./editorRules";
import { editorCommands, errorText, log } from "./editorCommands";
import type { SaveQueue } from "./saveQueue";
import type { LineBoxRecord, PageRecord, VersionRecord } from "./types";

interface Work {
  key: string;
  pageId: string;
  versionId: string | null;
  text: string;
  modified: boolean;
  pending: LineBoxRecord | null; // positions changed by hand, not saved yet
}

export interface SaveTarget {
  batchId: string;
  queue: SaveQueue;
  onRecord: (record: PageRecord) => void;
  onVersion: (version: VersionRecord) => void;
}

/** Saves one captured text; logs what happened. Rejects with the host's error. */
export function saveCaptured(target: SaveTarget, work: Pick<Work, "pageId" | "versionId" | "text" | "pending">) {
  return target.queue.enqueue(async () => {
    const reply = await editorCommands.save(target.batchId, work.pageId, work.versionId, work.text, work.pending);
    if (reply.record) target.onRecord(reply.record);
    if (reply.version) target.onVersion(reply.version);
    log("success", reply.message);
    return reply;
  });
}

function workFor(page: PageRecord | null, viewed: VersionRecord | null): Work {
  return {
    key: page ? `${page.fileId}|${viewed?.versionId ?? ""}` : "",
    pageId: page?.fileId ?? "",
    versionId: viewed?.versionId ?? null,
    text: viewed ? viewed.transcription : page?.transcription ?? "",
    modified: false,
    pending: null,
  };
}

export function useWorkingText(target: SaveTarget | null, page: PageRecord | null, viewed: VersionRecord | null, autosave: boolean) {
  const [work, setWork] = useState<Work>(() => workFor(page, viewed));
  const [saving, setSaving] = useState(false);
  const [saved, setSaved] = useState(false);
  const edits = useRef(0);
  const workRef = useRef(work);
  workRef.current = work;
  const targetRef = useRef(target);
  targetRef.current = target;
  const autosaveRef = useRef(autosave);
  autosaveRef.current = autosave;

  const leave = useCallback((left: Work) => {
    const saveTo = targetRef.current;
    if (!left.modified || !autosaveRef.current || !saveTo) return;
    saveCaptured(saveTo, left).catch((error) => log("error", `Failed to save: ${errorText(error)}`));
  }, []);

  const key = page ? `${page.fileId}|${viewed?.versionId ?? ""}` : "";
  useEffect(() => {
    if (workRef.current.key === key) return;
    leave(workRef.current);
    setWork(workFor(page, viewed));
    setSaved(false);
    // Only a new page or version replaces the text; a saved record of this one does not.
  }, [key]);

  // Leaving the editor saves too.
  useEffect(() => () => leave(workRef.current), [leave]);

  const saveNow = useCallback(async () => {
    const current = workRef.current;
    const saveTo = targetRef.current;
    if (!current.modified || !saveTo) return;
    const editsAtStart = edits.current;
    setSaving(true);
    try {
      await saveCaptured(saveTo, current);
      setSaved(true);
      if (workRef.current.key === current.key && !modifiedAfterSave(editsAtStart, edits.current)) {
        setWork((now) => ({ ...now, modified: false, pending: null }));
      }
    } catch (error) {
      log("error", `Failed to save: ${errorText(error)}`);
    } finally {
      setSaving(false);
    }
  }, []);

  useEffect(() => {
    if (!work.modified || !autosave) return;
    const timer = window.setTimeout(() => void saveNow(), AUTOSAVE_DELAY_MS);
    return () => window.clearTimeout(timer);
  }, [work.text, work.pending, work.modified, autosave, saveNow]);

  const change = useCallback((text: string) => {
    edits.current += 1;
    setSaved(false);
    setWork((now) => ({ ...now, text, modified: true }));
  }, []);
  const setPositions = useCallback((positions: LineBoxRecord) => {
    edits.current += 1;
    setSaved(false);
    setWork((now) => ({ ...now, pending: positions, modified: true }));
  }, []);
  /** Shows the page's or version's stored text again, dropping any edit (after a new primary). */
  const reset = useCallback((text: string) => setWork((now) => ({ ...now, text, modified: false, pending: null })), []);

  return { text: work.text, modified: work.modified, pending: work.pending, saving, saved, change, setPositions, saveNow, reset };
}

export type WorkingText = ReturnType<typeof useWorkingText>;
