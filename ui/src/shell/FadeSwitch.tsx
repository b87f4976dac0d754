import { useEffect, useState, type ReactNode } from "react";

/** How long each half of a view change takes; theme.css's .fade transition matches it. */
const FADE_MS = 150;

/**
 * Shows the screen for `viewKey`. When the key changes, the old screen fades out completely
 * before the new one fades in, so two screens never overlap.
 */
export function FadeSwitch({ viewKey, render }: { viewKey: string; render: (key: string) => ReactNode }) {
  const [shown, setShown] = useState(viewKey);
  const [visible, setVisible] = useState(true);

  useEffect(() => {
    if (viewKey === shown) {
      setVisible(true);
      return;
    }
    setVisible(false);
    const timer = window.setTimeout(() => setShown(viewKey), FADE_MS);
    return () => window.clearTimeout(timer);
  }, [viewKey, shown]);

  return (
    <div className={`fade${visible ? " is-visible" : ""}`} data-view-shown={shown}>
      {render(shown)}
    </div>
  );
}
