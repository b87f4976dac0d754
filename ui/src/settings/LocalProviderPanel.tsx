// The Models tab for a model server on the user's own machine: address with presets and a
// connection test, an optional key, typed model names, and the advanced sampling settings.

import { providerLabel } from "../state/providers";
import type { ProviderId, ProviderSettings } from "../state/types";
import { CustomParameters } from "./CustomParameters";
import { FallbackSection } from "./FallbackSection";
import { PrimaryPrompt } from "./PrimaryPrompt";
import { ProviderResetButton, ResetModelButton } from "./ResetButtons";
import { SamplingControls } from "./SamplingControls";
import { Fold, SecretField, Section } from "./controls";
import { KeyProblem } from "./KeyProblem";
import { LOCAL_SERVER_PRESETS } from "./settingsRules";
import { useLocalServerTest, type LocalTestResult } from "./useLocalServerTest";
import type { ProviderEditing } from "./useProviderEditing";

function TestResult({ result }: { result: LocalTestResult }) {
  return (
    <p className={`settings-result ${result.ok ? "is-ok" : "is-error"}`} role="status">
      <span aria-hidden="true">{result.ok ? "✓" : "✗"}</span> {result.text}
    </p>
  );
}

function ModelNameField({
  value,
  placeholder,
  hint,
  onChange,
}: {
  value: string;
  placeholder: string;
  hint?: string;
  onChange: (model: string) => void;
}) {
  return (
    <label className="field settings-field">
      <span className="field-label settings-label">Model Name</span>
      <input className="input settings-input" value={value} placeholder={placeholder} spellCheck={false} onChange={(event) => onChange(event.target.value)} />
      {hint && <span className="field-hint settings-hint">{hint}</span>}
    </label>
  );
}

type ServerTest = ReturnType<typeof useLocalServerTest>;

function ServerAddress({ record, editing, test }: { record: ProviderSettings; editing: ProviderEditing; test: ServerTest }) {
  const setBaseUrl = (baseUrl: string) => {
    editing.update({ baseUrl });
    test.clear();
  };
  return (
    <Section title="Server URL">
      <div className="settings-inline">
        <input
          className="input settings-input"
          aria-label="Server URL"
          value={record.baseUrl ?? ""}
          placeholder="http://localhost:11434/v1"
          spellCheck={false}
          onChange={(event) => setBaseUrl(event.target.value)}
        />
        <button type="button" className="secondary-button" disabled={test.testing} onClick={() => void test.run(record.baseUrl ?? "", record.apiKey)}>
          {test.testing ? "Testing..." : "Test"}
        </button>
      </div>
      <div className="settings-presets">
        <span className="settings-muted">Presets:</span>
        {LOCAL_SERVER_PRESETS.map((preset) => (
          <button key={preset.label} type="button" className="chip" title={preset.baseUrl} onClick={() => setBaseUrl(preset.baseUrl)}>
            {preset.label}
          </button>
        ))}
      </div>
      {test.result && <TestResult result={test.result} />}
    </Section>
  );
}

/** The panel of a provider whose server the user names (the local model server). */
export function LocalProviderPanel({
  provider,
  record,
  editing,
}: {
  provider: ProviderId;
  record: ProviderSettings;
  editing: ProviderEditing;
}) {
  const primary = record.primaryModel;
  const test = useLocalServerTest();
  return (
    <div className="settings-provider-panel" data-provider={provider}>
      <ServerAddress record={record} editing={editing} test={test} />
      <Fold title="API Key" badge="Optional">
        <p className="settings-muted">Most local servers don't require authentication. Only set this if your server requires it.</p>
        <SecretField label="Local server API key" placeholder="Optional API key..." value={record.apiKey} onChange={(apiKey) => editing.update({ apiKey })} />
        <KeyProblem provider={provider} label="local server" />
      </Fold>
      <Section title="Primary Model" aside={<ResetModelButton reset={editing.resetPrimary} />}>
        <div className="settings-fields">
          <ModelNameField
            value={primary.model}
            placeholder="e.g., llava:7b, minicpm-v, etc."
            hint="Enter the exact model name as it appears in your local server"
            onChange={(model) => editing.changeModel("primaryModel", { model })}
          />
          <PrimaryPrompt record={record} editing={editing} />
        </div>
      </Section>
      <FallbackSection
        record={record}
        editing={editing}
        modelField={
          <ModelNameField
            value={record.fallbackModel.model}
            placeholder="e.g., llava:13b"
            onChange={(model) => editing.changeModel("fallbackModel", { model })}
          />
        }
      />
      <Fold title="Advanced Settings">
        <SamplingControls model={primary} change={(partial) => editing.changeModel("primaryModel", partial)} />
        <div className="field settings-field">
          <span className="field-label settings-label">Custom Parameters</span>
          <CustomParameters
            params={primary.customParameters ?? {}}
            emptyText="No custom parameters."
            onChange={(customParameters) => editing.changeModel("primaryModel", { customParameters })}
          />
        </div>
      </Fold>
      <ProviderResetButton label={providerLabel(provider)} reset={editing.resetAll} afterReset={test.clear} />
    </div>
  );
}
