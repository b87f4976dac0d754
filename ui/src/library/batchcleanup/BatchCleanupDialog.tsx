// "Batch AI cleanup": the dialog that cleans a set of library PDFs under a budget, live while
// the user watches or as provider batch jobs. It shows the form, then this window's sending,
// or the live run of its library (also when reopened while that run goes on or after it ended).

import { useEffect, useState } from "react";

import { hasServerAddress, needsApiKey, providerLabel } from "../../state/providers";
import { useAppState } from "../../state/store";
import type { ProviderId } from "../../state/types";
import { cancelLiveRun, clearLiveRun, sendBatch, startLiveRun, stopSending } from "./batchCleanupActions";
import { DEFAULT_BUDGET, parseBudget } from "./batchCleanupRules";
import { BatchCleanupForm, type FormChoices } from "./BatchCleanupForm";
import { LiveRunPanel, SendingPanel } from "./LiveRunPanel";
import type { CleanupScopeRequest } from "./types";
import { useCleanupPlan } from "./useCleanupPlan";
import "./batchcleanup.css";

interface Props {
  scope: CleanupScopeRequest;
  onClose: () => void;
}

function useDefaults(): FormChoices {
  const settings = useAppState((state) => state.settings);
  const provider = settings.selectedProvider;
  return {
    provider,
    model: settings.providers[provider]?.primaryModel?.model ?? "",
    batch: false,
    budgetText: DEFAULT_BUDGET,
    skipCleaned: true,
  };
}

export function BatchCleanupDialog({ scope, onClose }: Props) {
  const [choices, setChoices] = useState<FormChoices>(useDefaults());
  const [sendStarted, setSendStarted] = useState(false);
  const settings = useAppState((state) => state.settings);
  const live = useAppState((state) => state.libraryBatchCleanup);
  const uploads = useAppState((state) => state.libraryCleanupUploads);
  const plan = useCleanupPlan(scope, choices.skipCleaned, { provider: choices.provider, model: choices.model, batch: choices.batch }, onClose);
  const myRun = live && live.libraryId === scope.libraryId ? live : null;
  const upload = Object.values(uploads)[0];
  const [sawUpload, setSawUpload] = useState(false);
  const sending = sendStarted;

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") close();
    };
    window.addEventListener("keydown", onKey);
    return () => window.removeEventListener("keydown", onKey);
  });
  // A send that ended leaves its card at the top of the Library, so the dialog closes.
  useEffect(() => {
    if (!sendStarted) return;
    if (upload !== undefined) setSawUpload(true);
    else if (sawUpload) onClose();
  }, [sendStarted, upload, sawUpload, onClose]);

  const close = () => {
    if (myRun && myRun.status !== "running") clearLiveRun();
    onClose();
  };
  const provider = choices.provider;
  const ready = {
    provider: provider || null,
    providerLabel: providerLabel(provider),
    hasKey: !needsApiKey(provider) || (settings.providers[provider as ProviderId]?.apiKey ?? "").trim() !== "",
    isLocal: hasServerAddress(provider),
  };
  const start = () => {
    const budget = parseBudget(choices.budgetText);
    if (budget === null) return;
    if (choices.batch) {
      setSendStarted(true);
      sendBatch(provider, choices.model, plan.estimate?.dollars ?? null);
    } else {
      startLiveRun(provider, choices.model, budget);
    }
  };
  const subtitle = plan.gathered?.label ?? `${plan.found} PDFs`;

  return (
    <div className="library-dialog-backdrop" onClick={close}>
      <div className="card library-dialog batch-cleanup-dialog" role="dialog" aria-modal="true" aria-labelledby="cleanup-title" onClick={(event) => event.stopPropagation()}>
        <header className="cleanup-dialog-head">
          <div>
            <h3 id="cleanup-title" className="section-title">
              Batch AI cleanup
            </h3>
            <p className="library-muted cleanup-scope">{subtitle}</p>
          </div>
          <button type="button" className="icon-button" title="Close" aria-label="Close" onClick={close}>
            ✕
          </button>
        </header>
        {myRun ? (
          <LiveRunPanel run={myRun} onCancel={cancelLiveRun} onDone={close} />
        ) : sending ? (
          <SendingPanel provider={providerLabel(provider)} prepared={upload?.prepared ?? 0} total={upload?.total ?? plan.pagesTotal ?? 0} onStop={stopSending} />
        ) : (
          <BatchCleanupForm
            plan={plan}
            choices={choices}
            ready={ready}
            busy={{ liveRunning: live?.status === "running", sending: sendStarted }}
            onChange={(partial) => setChoices((current) => ({ ...current, ...partial }))}
            onCancel={close}
            onStart={start}
          />
        )}
      </div>
    </div>
  );
}
