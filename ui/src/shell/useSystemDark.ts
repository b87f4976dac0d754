import { useEffect, useState } from "react";

const QUERY = "(prefers-color-scheme: dark)";

/** Whether the system prefers a dark scheme, followed live without a reload. */
export function useSystemDark(): boolean {
  const [dark, setDark] = useState(() => window.matchMedia(QUERY).matches);
  useEffect(() => {
    const media = window.matchMedia(QUERY);
    const follow = (event: MediaQueryListEvent) => setDark(event.matches);
    media.addEventListener("change", follow);
    setDark(media.matches);
    return () => media.removeEventListener("change", follow);
  }, []);
  return dark;
}
