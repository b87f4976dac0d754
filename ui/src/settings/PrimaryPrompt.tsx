// The primary model's prompt through the prompt editor: choosing or saving a prompt writes the
// model's prompt and the provider's active prompt id together.

import { appStore, useAppState } from "../state/store";
import type { ProviderSettings } from "../state/types";
import { PromptEditor } from "./PromptEditor";
import type { ProviderEditing } from "./useProviderEditing";

export function PrimaryPrompt({ record, editing }: { record: ProviderSettings; editing: ProviderEditing }) {
  const saved = useAppState((state) => state.settings.savedPrompts);
  return (
    <div className="field settings-field">
      <span className="field-label settings-label">Prompt</span>
      <PromptEditor
        textInUse={record.primaryModel.prompt}
        activeId={record.activePromptId}
        saved={saved}
        use={(text, id) => editing.update({ activePromptId: id, primaryModel: { ...record.primaryModel, prompt: text } })}
        storeSaved={(savedPrompts) => appStore().getState().updateSettings({ savedPrompts })}
      />
    </div>
  );
}
