// The form of the batch clean-up dialog: what will be cleaned and roughly for how much, the
// provider's mode, model, budget and skip option, and the start button.

import { SingleModelPicker } from "../../models/SingleModelPicker";
import { hasBatchJobs } from "../../state/providers";
import type { ProviderId } from "../../state/types";
import * as rules from "./batchCleanupRules";
import type { CleanupPlanView } from "./useCleanupPlan";

export interface FormChoices {
  provider: string;
  model: string;
  batch: boolean;
  budgetText: string;
  skipCleaned: boolean;
}

interface Props {
  plan: CleanupPlanView;
  choices: FormChoices;
  ready: rules.ProviderReadiness;
  busy: { liveRunning: boolean; sending: boolean };
  onChange: (partial: Partial<FormChoices>) => void;
  onCancel: () => void;
  onStart: () => void;
}

function ModeChoice({ batch, onChange }: { batch: boolean; onChange: (batch: boolean) => void }) {
  return (
    <div className="field">
      <span className="field-label">When</span>
      <div className="cleanup-modes" role="group" aria-label="When">
        <button type="button" aria-pressed={!batch} onClick={() => onChange(false)}>
          <span className="cleanup-mode-name">Now</span>
          <span className="cleanup-mode-hint">Page by page while you watch</span>
        </button>
        <button type="button" aria-pressed={batch} onClick={() => onChange(true)}>
          <span className="cleanup-mode-name">Batch · ½ price</span>
          <span className="cleanup-mode-hint">One job, usually back within an hour (24 hours at most)</span>
        </button>
      </div>
    </div>
  );
}

export function BatchCleanupForm({ plan, choices, ready, busy, onChange, onCancel, onStart }: Props) {
  const batchCapable = hasBatchJobs(choices.provider);
  const batch = batchCapable && choices.batch;
  const budget = rules.parseBudget(choices.budgetText);
  const estimateDollars = plan.estimate?.dollars ?? null;
  const overBudget = batch && estimateDollars !== null && budget !== null && estimateDollars > budget;
  const warning = rules.providerWarning(ready);
  const fileCount = plan.gathered?.fileCount ?? 0;
  const enabled = rules.canStart({ ...busy, fileCount, budget, batch, estimate: estimateDollars, ready }) && plan.pagesTotal !== null;
  const estimateLine = plan.estimate
    ? rules.estimateSentence(plan.estimate.text, batch)
    : plan.gathered
      ? (plan.progressText ?? "Counting pages…")
      : null;
  return (
    <div className="cleanup-form">
      <p className="library-dialog-message">
        {plan.gathered ? rules.aboutLine(fileCount, ready.providerLabel, choices.skipCleaned) : rules.findingLine(plan.found)}
      </p>
      {estimateLine && <p className="cleanup-estimate">{estimateLine}</p>}
      {plan.gathered && plan.gathered.waitingJobs > 0 && (
        <p className="library-muted">{rules.waitingJobsLine(plan.gathered.waitingJobs)}</p>
      )}
      {batchCapable && <ModeChoice batch={batch} onChange={(value) => onChange({ batch: value })} />}
      {warning && <p className="callout">{warning}</p>}
      <label className="field">
        <span className="field-label">Model</span>
        {ready.provider && (
          <SingleModelPicker provider={choices.provider as ProviderId} value={choices.model} onChange={(model) => onChange({ model })} />
        )}
      </label>
      <label className="field">
        <span className="field-label">Budget cap (USD)</span>
        <input
          className="input cleanup-budget"
          type="number"
          min="0.01"
          step="0.01"
          value={choices.budgetText}
          onChange={(event) => onChange({ budgetText: event.target.value })}
        />
        <span className={`field-hint${overBudget ? " cleanup-over" : ""}`}>{rules.budgetHint(batch, overBudget)}</span>
      </label>
      <label className="library-dialog-option">
        <input type="checkbox" checked={choices.skipCleaned} onChange={(event) => onChange({ skipCleaned: event.target.checked })} />
        <span>
          <span className="library-dialog-option-label">Skip pages that already have a cleanup</span>
          <span className="field-hint">Uncheck to re-clean every page (replaces existing cleanups)</span>
        </span>
      </label>
      <div className="library-dialog-buttons">
        <button type="button" className="secondary-button" onClick={onCancel}>
          Cancel
        </button>
        <button type="button" className="primary-button" disabled={!enabled} onClick={onStart}>
          {rules.startLabel(batch, budget)}
        </button>
      </div>
    </div>
  );
}
