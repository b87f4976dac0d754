// The New screen (view "queue"), top to bottom: the working-folder banner, the drop zone, the
// API-key card, the run bar, the queue with Prepare Images, and the warnings that say why a run
// cannot start yet. The shell hands in the banner and the card, which belong to it.

import { useMemo, type ReactNode } from "react";

import { IntakeDropZone, QueuePanel } from "../images/IntakeArea";
import { pageTotals } from "../images/pageTotals";
import { usePageCounting } from "../images/usePageCounting";
import { RestoreCard } from "../restore/RestoreCard";
import { useAppState } from "../state/store";
import { RunBar } from "./RunBar";
import { useRunControls } from "./useRunControls";
import "./newScreen.css";

export interface NewScreenProps {
  banner: ReactNode;
  apiKeyCard: ReactNode;
}

export function NewScreen({ banner, apiKeyCard }: NewScreenProps) {
  const files = useAppState((state) => state.files);
  const failures = usePageCounting(files);
  const failedIds = useMemo(() => new Set(failures.keys()), [failures]);
  const totals = pageTotals(files, failedIds);
  const controls = useRunControls(totals);

  return (
    <div className="new-screen">
      {banner}
      <RestoreCard />
      <IntakeDropZone compact={files.length > 0} />
      {apiKeyCard}
      <RunBar {...controls.bar} />
      <QueuePanel files={files} totals={totals} countFailures={failures} />
      {controls.warnings.length > 0 && (
        <ul className="readiness-warnings">
          {controls.warnings.map((warning) => (
            <li key={warning} className="callout" role="note">
              {warning}
            </li>
          ))}
        </ul>
      )}
    </div>
  );
}
