import { needsApiKey } from "../state/providers";
import { PROVIDER_LINKS, type ProviderId, keyCardProviders } from "./links";
import { openExternal } from "./openExternal";

export interface ApiKeyCardProps {
  provider: ProviderId;
  selectProvider: (provider: ProviderId) => void;
  openSettings: () => void;
  dismiss: () => void;
}

function ProviderName({ provider }: { provider: ProviderId }) {
  const { name, keyPage } = PROVIDER_LINKS[provider];
  if (!keyPage) return <strong>{name}</strong>;
  return (
    <a
      href={keyPage}
      onClick={(event) => {
        event.preventDefault();
        openExternal(keyPage);
      }}
    >
      {name}
    </a>
  );
}

/** Whether the card shows: a cloud provider without a key that the user has not dismissed. */
export function shouldShowApiKeyCard(provider: ProviderId, apiKey: string, dismissed: boolean): boolean {
  return needsApiKey(provider) && apiKey.trim() === "" && !dismissed;
}

export function ApiKeyCard({ provider, selectProvider, openSettings, dismiss }: ApiKeyCardProps) {
  const { name, keyPage } = PROVIDER_LINKS[provider];
  return (
    <section className="card api-key-card" aria-labelledby="api-key-card-title">
      <button type="button" className="icon-button card-close" title="Dismiss for now" aria-label="Dismiss for now" onClick={dismiss}>
        ×
      </button>
      <h2 id="api-key-card-title">Set up your API key to start transcribing</h2>
      <label className="api-key-provider">
        Choose your provider:
        <select className="select" value={provider} onChange={(event) => selectProvider(event.target.value as ProviderId)}>
          {keyCardProviders().map((option) => (
            <option key={option.id} value={option.id}>
              {option.label}
            </option>
          ))}
        </select>
      </label>
      <ol className="api-key-steps">
        <li>
          <strong>Create an account</strong>
          <span>
            Go to <ProviderName provider={provider} /> and create a free account, or log in if you have already signed
            up for one previously.
          </span>
        </li>
        <li>
          <strong>Generate an API key</strong>
          <span>
            Navigate to the API keys section in your provider's dashboard and generate a new key. Copy it to your
            clipboard.
          </span>
        </li>
        <li>
          <strong>Paste in Settings</strong>
          <span>
            Click Settings in the header, select {name} in the row of providers under Models, and paste your API key.
            It's stored securely, locally on your machine.
          </span>
        </li>
      </ol>
      <div className="api-key-actions">
        {keyPage && (
          <button type="button" className="primary-button" onClick={() => openExternal(keyPage)}>
            Get API Key from {name}
          </button>
        )}
        <button type="button" className="secondary-button" onClick={openSettings}>
          Open Settings
        </button>
        <button type="button" className="text-button" onClick={dismiss}>
          Dismiss for now
        </button>
      </div>
    </section>
  );
}
