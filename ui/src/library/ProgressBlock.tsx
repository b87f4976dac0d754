// Under a library row while it is counted or built: what is happening, a bar, the counts, the
// time left, the cancel button and the failures so far.

import { useState } from "react";

import {
  buildCounts,
  etaText,
  failureLine,
  failuresButton,
  progressCounts,
  progressLabel,
  progressPercent,
} from "./libraryRules";
import type { LibraryPrecache } from "./types";

export function ProgressBlock({ progress, cancel }: { progress: LibraryPrecache; cancel: () => void }) {
  const [showFailures, setShowFailures] = useState(false);
  const percent = progressPercent(progress);
  const eta = progress.phase === "building" ? etaText(progress.etaSeconds) : "";
  return (
    <div className="library-progress" aria-live="polite">
      <div className="library-progress-head">
        <span className="library-progress-label">{progressLabel(progress)}</span>
        {progress.phase !== "done" && (
          <button type="button" className="icon-button is-small library-cancel" title="Cancel" aria-label="Cancel" onClick={cancel}>
            ✕
          </button>
        )}
      </div>
      <div
        className={`library-bar${percent === null ? " is-indeterminate" : ""}`}
        role="progressbar"
        aria-valuemin={0}
        aria-valuemax={100}
        aria-valuenow={percent ?? undefined}
      >
        <div className="library-bar-fill" style={percent === null ? undefined : { width: `${percent}%` }} />
      </div>
      <div className="library-progress-counts">
        <span>{progressCounts(progress)}</span>
        {progress.phase !== "enumerating" && <span>{buildCounts(progress)}</span>}
        {eta && <span>{eta}</span>}
        {progress.failed > 0 && (
          <button type="button" className="link-button library-failures-button" onClick={() => setShowFailures(!showFailures)}>
            {failuresButton(progress.failed, showFailures)}
          </button>
        )}
      </div>
      {showFailures && progress.recentFailures.length > 0 && (
        <ul className="library-failures" aria-label="Show recent failures">
          {progress.recentFailures.map((failure, index) => (
            <li key={`${failure.relativePath}-${index}`}>{failureLine(failure)}</li>
          ))}
        </ul>
      )}
    </div>
  );
}
