// "Fallback Model": an On/Off switch and, while on, the fallback's model and its plain prompt.

import type { ReactNode } from "react";

import type { ProviderSettings } from "../state/types";
import { OnOffSwitch, Section } from "./controls";
import type { ProviderEditing } from "./useProviderEditing";

export function FallbackSection({
  record,
  editing,
  modelField,
}: {
  record: ProviderSettings;
  editing: ProviderEditing;
  /** The model control: the single-model picker, or a name field for the local server. */
  modelField: ReactNode;
}) {
  const on = record.fallbackEnabled === true;
  return (
    <Section
      title="Fallback Model"
      aside={<OnOffSwitch on={on} label="Use a fallback model" onChange={(fallbackEnabled) => editing.update({ fallbackEnabled })} />}
    >
      <p className="settings-muted">Optional. Used only if the primary model keeps failing.</p>
      {on && (
        <div className="settings-fields">
          {modelField}
          <label className="field settings-field">
            <span className="field-label settings-label">Prompt</span>
            <textarea
              className="input settings-textarea"
              rows={4}
              value={record.fallbackModel.prompt}
              onChange={(event) => editing.changeModel("fallbackModel", { prompt: event.target.value })}
            />
          </label>
        </div>
      )}
    </Section>
  );
}
