import { useEffect } from "react";

import { useSystemDark } from "./useSystemDark";
import { effectiveTheme, type EffectiveTheme, type ThemeSetting } from "./views";

/** Puts the effective theme on the root element (class, data-theme, colour scheme). */
export function usePageTheme(setting: ThemeSetting): EffectiveTheme {
  const theme = effectiveTheme(setting, useSystemDark());
  useEffect(() => {
    const root = document.documentElement;
    root.classList.toggle("dark", theme === "dark");
    root.classList.toggle("light", theme === "light");
    root.dataset.theme = theme;
    root.style.colorScheme = theme;
  }, [theme]);
  return theme;
}
