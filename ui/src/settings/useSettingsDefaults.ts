// The default settings record, asked of the core once per window: the Reset buttons write parts
// of it back, and the page never keeps defaults of its own.

import { useEffect, useState } from "react";

import { invoke } from "../bootstrap/bridge";
import type { Settings } from "../state/types";

let asked: Promise<Settings> | null = null;

export function settingsDefaults(): Promise<Settings> {
  if (!asked) {
    asked = invoke("settings_defaults", {});
    // A failed question may be asked again later.
    asked.catch(() => (asked = null));
  }
  return asked;
}

export function useSettingsDefaults(): Settings | null {
  const [defaults, setDefaults] = useState<Settings | null>(null);
  useEffect(() => {
    let live = true;
    settingsDefaults()
      .then((found) => live && setDefaults(found))
      .catch((error: Error) => console.error("[Quillmark] The default settings could not be read:", error.message));
    return () => {
      live = false;
    };
  }, []);
  return defaults;
}
