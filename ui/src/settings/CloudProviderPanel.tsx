// The Models tab for a cloud provider: key, primary model, prompt, custom parameters, fallback
// and the reset of the whole provider.

import { SingleModelPicker } from "../models/SingleModelPicker";
import { openExternal } from "../shell/openExternal";
import { PROVIDER_LINKS } from "../shell/links";
import type { ProviderId, ProviderSettings } from "../state/types";
import { CustomParameters } from "./CustomParameters";
import { FallbackSection } from "./FallbackSection";
import { KeyProblem } from "./KeyProblem";
import { PrimaryPrompt } from "./PrimaryPrompt";
import { ProviderResetButton, ResetModelButton } from "./ResetButtons";
import { SamplingControls } from "./SamplingControls";
import { SecretField, Section } from "./controls";
import { providerLabel } from "./settingsRules";
import type { ProviderEditing } from "./useProviderEditing";

const MODEL_PLACEHOLDER = "Select or type a model...";

/** "Model" with the single-model picker, for the primary and the fallback model alike. */
function ModelField({ provider, value, title, change }: { provider: ProviderId; value: string; title: string; change: (model: string) => void }) {
  return (
    <div className="field settings-field">
      <span className="field-label settings-label">Model</span>
      <SingleModelPicker provider={provider} value={value} placeholder={MODEL_PLACEHOLDER} title={title} onChange={change} />
    </div>
  );
}

function KeyPageLink({ provider }: { provider: ProviderId }) {
  const page = PROVIDER_LINKS[provider].keyPage;
  if (!page) return null;
  return (
    <a
      className="settings-link"
      href={page}
      onClick={(event) => {
        event.preventDefault();
        openExternal(page);
      }}
    >
      Get your API key
    </a>
  );
}

export function CloudProviderPanel({
  provider,
  record,
  editing,
}: {
  provider: ProviderId;
  record: ProviderSettings;
  editing: ProviderEditing;
}) {
  const label = providerLabel(provider);
  return (
    <div className="settings-provider-panel" data-provider={provider}>
      <Section title="API Key" aside={<KeyPageLink provider={provider} />}>
        <SecretField
          label={`${label} API key`}
          placeholder="Enter your API key..."
          value={record.apiKey}
          onChange={(apiKey) => editing.update({ apiKey })}
        />
        <KeyProblem provider={provider} label={label} />
      </Section>
      <Section title="Primary Model" aside={<ResetModelButton reset={editing.resetPrimary} />}>
        <div className="settings-fields">
          <ModelField
            provider={provider}
            value={record.primaryModel.model}
            title="Primary model"
            change={(model) => editing.changeModel("primaryModel", { model })}
          />
          <SamplingControls model={record.primaryModel} change={(partial) => editing.changeModel("primaryModel", partial)} />
          <PrimaryPrompt record={record} editing={editing} />
        </div>
      </Section>
      <Section title="Custom Parameters">
        <CustomParameters
          params={record.primaryModel.customParameters ?? {}}
          emptyText='No custom parameters. Click "Add Parameter" to add key-value pairs.'
          onChange={(customParameters) => editing.changeModel("primaryModel", { customParameters })}
        />
      </Section>
      <FallbackSection
        record={record}
        editing={editing}
        modelField={
          <ModelField
            provider={provider}
            value={record.fallbackModel.model}
            title="Fallback model"
            change={(model) => editing.changeModel("fallbackModel", { model })}
          />
        }
      />
      <ProviderResetButton label={label} reset={editing.resetAll} />
    </div>
  );
}
