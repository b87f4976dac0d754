// The Models tab: the provider row and the edited provider's settings.

import { hasServerAddress } from "../state/providers";
import { useAppState } from "../state/store";
import type { ProviderId, Settings } from "../state/types";
import { CloudProviderPanel } from "./CloudProviderPanel";
import { LocalProviderPanel } from "./LocalProviderPanel";
import { ProviderRow } from "./ProviderRow";
import { useProviderEditing } from "./useProviderEditing";

export function ModelsTab({
  edited,
  setEdited,
  defaults,
}: {
  edited: ProviderId;
  setEdited: (provider: ProviderId) => void;
  defaults: Settings | null;
}) {
  const selected = useAppState((state) => state.settings.selectedProvider);
  const editing = useProviderEditing(edited, defaults);
  const record = editing.record;
  return (
    <div className="settings-models">
      <ProviderRow edited={edited} selected={selected} choose={setEdited} />
      {record &&
        (hasServerAddress(edited) ? (
          <LocalProviderPanel key={edited} provider={edited} record={record} editing={editing} />
        ) : (
          <CloudProviderPanel key={edited} provider={edited} record={record} editing={editing} />
        ))}
    </div>
  );
}
