// "Additional Transcriptions": the page's primary and its versions, each to view, compare, make
// primary or delete, and the models to reprocess the page with.

import { useEffect, useRef, useState } from "react";

import { ModelPicker } from "../models/ModelPicker";
import type { ProviderId } from "../state/types";
import type { Versions } from "./useVersions";
import { useDialogFocus } from "./useDialogFocus";
import type { PageRecord, VersionRecord } from "./types";

export interface VersionsDialogProps {
  page: PageRecord;
  versions: Versions;
  viewed: VersionRecord | null;
  provider: ProviderId;
  canProcess: boolean;
  onClose: () => void;
  onView: (version: VersionRecord | null) => void;
  onCompare: (version: VersionRecord | null) => void;
  onSetPrimary: (version: VersionRecord) => void;
}

function VersionRow(props: VersionsDialogProps & { version: VersionRecord }) {
  const { version, viewed } = props;
  const [confirming, setConfirming] = useState(false);
  const viewing = viewed?.versionId === version.versionId;
  return (
    <li className={`version-row${viewing ? " is-viewing" : ""}`}>
      <div className="version-info">
        <span className="version-model">{version.model}</span>
        {viewing && <span className="badge is-tint">Viewing</span>}
        <span className="version-meta">{version.timeLabel}</span>
        <span className="version-meta">{version.costLabel}</span>
      </div>
      <div className="version-actions">
        <button type="button" className="text-button is-small" title={viewing ? "Currently viewing" : "View this version"} disabled={viewing} onClick={() => props.onView(version)}>
          View
        </button>
        <button type="button" className="text-button is-small" title={`Compare with ${viewed ? viewed.model : "primary"}`} disabled={viewing} onClick={() => props.onCompare(version)}>
          Compare
        </button>
        <button type="button" className="text-button is-small" onClick={() => props.onSetPrimary(version)}>
          Set as primary transcription
        </button>
        {confirming ? (
          <>
            <button type="button" className="danger-button is-small" onClick={() => void props.versions.remove(version).then(() => setConfirming(false))}>
              Delete
            </button>
            <button type="button" className="text-button is-small" onClick={() => setConfirming(false)}>
              Cancel
            </button>
          </>
        ) : (
          <button type="button" className="text-button is-small" onClick={() => setConfirming(true)}>
            Delete version
          </button>
        )}
      </div>
    </li>
  );
}

// "just now" becomes "1 minute ago" while the dialog stays open: the labels are the core's, so
// the list is read again at this pace.
const TIME_LABEL_REFRESH_MS = 30_000;

export function VersionsDialog(props: VersionsDialogProps) {
  const { page, versions, viewed } = props;
  const dialog = useRef<HTMLDivElement>(null);
  const [models, setModels] = useState<string[]>([]);
  useDialogFocus(dialog, true, props.onClose);
  const { reload } = versions;
  useEffect(() => {
    const timer = window.setInterval(() => void reload(), TIME_LABEL_REFRESH_MS);
    return () => window.clearInterval(timer);
  }, [reload]);
  const process = async () => {
    await versions.reprocess(models);
    setModels([]);
  };
  return (
    <div className="dialog-backdrop">
      <div ref={dialog} className="card versions-dialog" role="dialog" aria-modal="true" aria-label="Additional Transcriptions">
        <header className="dialog-head">
          <h2 className="section-title">Additional Transcriptions</h2>
          <button type="button" className="icon-button" aria-label="Close" title="Close" onClick={props.onClose}>
            ×
          </button>
        </header>
        <div className="reprocess-row">
          <ModelPicker provider={props.provider} values={models} onChange={setModels} compact />
          <button
            type="button"
            className="primary-button"
            disabled={!props.canProcess || versions.processing}
            title={props.canProcess ? "Process with selected models (creates new versions)" : "Locate source files first to enable reprocessing"}
            onClick={() => void process()}
          >
            {versions.processing && <span className="spinner is-small" aria-hidden="true" />}
            Process
          </button>
          {versions.processing && (
            <button type="button" className="secondary-button" title="Stop reprocessing; versions already made stay" onClick={() => void versions.cancelReprocess()}>
              Cancel
            </button>
          )}
        </div>
        {versions.processing && versions.status && <p className="field-hint reprocess-status">{versions.status}</p>}
        <ul className="version-list">
          <li className={`version-row is-primary${viewed ? "" : " is-viewing"}`}>
            <div className="version-info">
              <span className="version-model">{page.model}</span>
              <span className="badge is-accent">Primary</span>
              {!viewed && <span className="badge is-tint">Viewing</span>}
              <span className="version-meta">{versions.primary?.timeLabel}</span>
              <span className="version-meta">{versions.primary?.costLabel}</span>
            </div>
            <div className="version-actions">
              <button type="button" className="text-button is-small" disabled={!viewed} onClick={() => props.onView(null)}>
                View
              </button>
              <button type="button" className="text-button is-small" disabled={!viewed} title={viewed ? `Compare ${viewed.model} with primary` : "Currently viewing primary"} onClick={() => props.onCompare(null)}>
                Compare
              </button>
              <button type="button" className="text-button is-small" disabled>
                Already primary
              </button>
              <button type="button" className="text-button is-small" disabled>
                Cannot delete primary
              </button>
            </div>
          </li>
          {versions.versions.map((version) => (
            <VersionRow key={version.versionId} {...props} version={version} />
          ))}
        </ul>
        {versions.versions.length === 0 && (
          <div className="versions-empty">
            <p>No additional versions available.</p>
            <p className="field-hint">Process with multiple models to create versions.</p>
          </div>
        )}
      </div>
    </div>
  );
}
