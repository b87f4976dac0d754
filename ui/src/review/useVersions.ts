// The versions of the shown page: loaded with the page, reloaded when the dialog opens, and the
// dialog's actions (make one the primary, delete one, make new ones with more models).

import { useCallback, useEffect, useRef, useState } from "react";

import { bridge } from "../bootstrap/bridge";
import { appStore } from "../state/store";
import { editorCommands, errorText, log } from "./editorCommands";
import type { LogLine, PageRecord, VersionRecord, VersionsReply } from "./types";

export const EDITOR_LOG_EVENT = "qm:editor-log";

export const REPROCESS_CANCELLED = "Reprocessing cancelled";

const EMPTY: VersionsReply = { versions: [], badge: null, primary: null };

export function useVersions(batchId: string | null, pageId: string | null) {
  const [reply, setReply] = useState<VersionsReply>(EMPTY);
  const [processing, setProcessing] = useState(false);
  const [status, setStatus] = useState<string | null>(null);
  // A reply for a page the editor has already left is dropped.
  const shownPage = useRef(pageId);
  shownPage.current = pageId;

  const reload = useCallback(async () => {
    if (!batchId || !pageId) return;
    try {
      const next = await editorCommands.versions(batchId, pageId);
      if (shownPage.current === pageId) setReply(next);
    } catch (error) {
      console.error("Failed to load versions:", error);
    }
  }, [batchId, pageId]);

  useEffect(() => {
    setReply(EMPTY);
    setStatus(null);
    void reload();
  }, [reload]);

  const replaceVersion = useCallback(
    (version: VersionRecord) =>
      setReply((old) => ({ ...old, versions: old.versions.map((v) => (v.versionId === version.versionId ? { ...v, ...version } : v)) })),
    [],
  );

  /** The new primary record, or null when it failed (logged). */
  const setPrimary = useCallback(
    async (version: VersionRecord): Promise<PageRecord | null> => {
      if (!batchId || !pageId) return null;
      try {
        const next = await editorCommands.setPrimary(batchId, pageId, version.versionId);
        setReply(next);
        log("success", next.message);
        return next.record;
      } catch (error) {
        log("error", `Failed to set as primary: ${errorText(error)}`);
        return null;
      }
    },
    [batchId, pageId],
  );

  const remove = useCallback(
    async (version: VersionRecord): Promise<boolean> => {
      if (!batchId || !pageId) return false;
      try {
        setReply(await editorCommands.deleteVersion(batchId, pageId, version.versionId));
        log("success", "Version deleted");
        return true;
      } catch (error) {
        log("error", `Failed to delete version: ${errorText(error)}`);
        return false;
      }
    },
    [batchId, pageId],
  );

  const reprocess = useCallback(
    async (models: string[]) => {
      if (!batchId || !pageId) return;
      setProcessing(true);
      const stop = bridge().onHostEvent(EDITOR_LOG_EVENT, (payload) => {
        const line = payload as LogLine;
        appStore().getState().addLog(line);
        setStatus(line.message);
      });
      try {
        const { cancelled } = await editorCommands.reprocess(batchId, pageId, models);
        if (cancelled) log("warning", REPROCESS_CANCELLED);
      } catch (error) {
        log("error", `Reprocess failed: ${errorText(error)}`);
      } finally {
        stop();
        setProcessing(false);
        await reload();
      }
    },
    [batchId, pageId, reload],
  );

  /** Stops the reprocessing after its current request; the versions made so far stay. */
  const cancelReprocess = useCallback(async () => {
    try {
      await editorCommands.cancelReprocess();
    } catch (error) {
      log("error", `Failed to cancel: ${errorText(error)}`);
    }
  }, []);

  return { ...reply, processing, status, reload, replaceVersion, setPrimary, remove, reprocess, cancelReprocess };
}

export type Versions = ReturnType<typeof useVersions>;
