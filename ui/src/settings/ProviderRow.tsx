// One button per provider. The edited one is highlighted; the one used for transcription has
// the check mark. Choosing a button never changes which provider transcribes.

import type { ProviderId } from "../state/types";
import { providerButtonTooltip, providerRow } from "./settingsRules";

export function ProviderRow({
  edited,
  selected,
  choose,
}: {
  edited: ProviderId;
  selected: ProviderId;
  choose: (provider: ProviderId) => void;
}) {
  return (
    <div className="settings-provider-row" role="tablist" aria-label="Providers">
      {providerRow().map(({ id, label }) => (
        <button
          key={id}
          type="button"
          role="tab"
          aria-selected={id === edited}
          data-provider={id}
          className={`provider-button${id === edited ? " is-edited" : ""}${id === selected ? " is-selected" : ""}`}
          title={providerButtonTooltip(label, id === selected)}
          onClick={() => choose(id)}
        >
          {id === selected && (
            <span className="provider-check" aria-label="used for transcription">
              ✓
            </span>
          )}
          {label}
        </button>
      ))}
    </div>
  );
}
