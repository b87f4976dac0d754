// The working folder's storage usage, loaded when the Storage tab opens and after every change.

import { useCallback, useEffect, useState } from "react";

import { invoke } from "../bootstrap/bridge";
import type { StorageUsage } from "../bootstrap/commands";

export interface StorageUsageState {
  usage: StorageUsage | null;
  loading: boolean;
  reload: () => void;
}

export function useStorageUsage(hasFolder: boolean): StorageUsageState {
  const [usage, setUsage] = useState<StorageUsage | null>(null);
  const [loading, setLoading] = useState(false);
  const [round, setRound] = useState(0);
  const reload = useCallback(() => setRound((value) => value + 1), []);

  useEffect(() => {
    if (!hasFolder) {
      setUsage(null);
      return;
    }
    let live = true;
    setLoading(true);
    invoke("storage_usage", {})
      .then((found) => live && setUsage(found))
      .catch((error: unknown) => {
        console.error("Error loading storage usage:", error);
        if (live) setUsage(null);
      })
      .finally(() => live && setLoading(false));
    return () => {
      live = false;
    };
  }, [hasFolder, round]);

  return { usage, loading, reload };
}
