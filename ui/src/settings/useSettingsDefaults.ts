// What the core knows of the settings that the screen needs besides the stored record: the
// default record (the Reset buttons write parts of it back) and the ranges of the sliders.
// Each is asked once per window; the page never keeps defaults or ranges of its own.

import { useEffect, useState } from "react";

import { invoke } from "../bootstrap/bridge";
import type { SettingsLimits } from "../bootstrap/commands";
import type { Settings } from "../state/types";

function askedOnce<T>(ask: () => Promise<T>): () => Promise<T> {
  let asked: Promise<T> | null = null;
  return () => {
    if (!asked) {
      asked = ask();
      // A failed question may be asked again later.
      asked.catch(() => (asked = null));
    }
    return asked;
  };
}

export const settingsDefaults = askedOnce(() => invoke("settings_defaults", {}));
const settingsLimits = askedOnce(() => invoke("settings_limits", {}));

function useAnswer<T>(question: () => Promise<T>, what: string): T | null {
  const [answer, setAnswer] = useState<T | null>(null);
  useEffect(() => {
    let live = true;
    question()
      .then((found) => live && setAnswer(found))
      .catch((error: Error) => console.error(`[Quillmark] ${what} could not be read:`, error.message));
    return () => {
      live = false;
    };
  }, []);
  return answer;
}

export function useSettingsDefaults(): Settings | null {
  return useAnswer(settingsDefaults, "The default settings");
}

export function useSettingsLimits(): SettingsLimits | null {
  return useAnswer(settingsLimits, "The ranges of the settings");
}
