// The New screen's card that offers a saved queue: this window's own after its folder needs a
// click, or the queue of a window that was closed or crashed.

import { useState } from "react";

import { useAppState } from "../state/store";
import { discardOffer, restoreCardText, restoreCardTitle, restoreOffer } from "./queueRestore";
import { restoreHost } from "./windowRestore";
import "./restore.css";

export function RestoreCard() {
  const offer = useAppState((state) => state.pendingQueueRestore);
  const [busy, setBusy] = useState(false);
  if (!offer) return null;

  const restore = async () => {
    setBusy(true);
    try {
      await restoreOffer(restoreHost(), offer);
    } finally {
      setBusy(false);
    }
  };
  return (
    <section className="card restore-card" aria-labelledby="restore-card-title">
      <button
        type="button"
        className="icon-button card-close"
        title="Hide until next launch"
        aria-label="Hide until next launch"
        onClick={() => restoreHost().state().setPendingQueueRestore(null)}
      >
        ×
      </button>
      <h2 id="restore-card-title">{restoreCardTitle(offer)}</h2>
      <p>{restoreCardText(offer)}</p>
      <div className="restore-card-actions">
        <button type="button" className="primary-button" disabled={busy} onClick={() => void restore()}>
          {busy ? "Restoring..." : "Restore files"}
        </button>
        <button type="button" className="secondary-button" disabled={busy} onClick={() => void discardOffer(restoreHost(), offer)}>
          Discard them
        </button>
      </div>
    </section>
  );
}
