// The window frame follows the page's theme setting, and the host remembers the theme of the
// window used last so new windows start with it.

import type { AppStore } from "../state/store";
import { invoke } from "./bridge";

export function startThemeSync(store: AppStore): () => void {
  let applied: string | null = null;
  const apply = (theme: string, always: boolean) => {
    if (!always && theme === applied) return;
    applied = theme;
    invoke("set_window_theme", { theme }).catch((error: unknown) =>
      console.warn("[Quillmark] could not set the window theme:", error),
    );
    invoke("remember_theme", { theme }).catch(() => {});
  };
  apply(store.getState().settings.theme, true);
  const stop = store.subscribe((state) => apply(state.settings.theme, false));
  // A change made in another window is caught up with when this one is next focused.
  const onFocus = () => apply(store.getState().settings.theme, true);
  window.addEventListener("focus", onFocus);
  return () => {
    stop();
    window.removeEventListener("focus", onFocus);
  };
}
