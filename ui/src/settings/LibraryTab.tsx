// The Library tab: the order of streamed search results, and the clean-up prompt.

import { appStore, useAppState } from "../state/store";
import { PromptEditor } from "./PromptEditor";
import { OnOffSwitch, Section } from "./controls";

const SORT_NOTE =
  "Keeps library search results in file-name order as they stream in. Turn off to show them in the order they're found, " +
  "which skips the sort entirely on very large result sets. Either way you can re-sort by clicking the File or Page column headers.";
const CLEANUP_NOTE =
  "Sent with every page cleaned from the library, single pages and batches alike. This is a correction pass over text the PDF " +
  "already carries, so it is a separate prompt from the transcription one on the Models tab.";
const PLACEHOLDER_NOTE =
  "{OCR_TEXT} is replaced with the page's OCR text, and {IMAGE_NOTE} with a line about the attached image in text + image mode. " +
  "Leave {OCR_TEXT} out and the page text is added at the end instead.";

export function LibraryTab() {
  const sortByName = useAppState((state) => state.settings.librarySortByFileName);
  const cleanupPrompt = useAppState((state) => state.settings.cleanupPrompt);
  const activeId = useAppState((state) => state.settings.activeCleanupPromptId);
  const saved = useAppState((state) => state.settings.savedCleanupPrompts);
  const update = appStore().getState().updateSettings;
  return (
    <div className="settings-library">
      <Section
        title="Search Results"
        aside={
          <OnOffSwitch
            on={sortByName}
            label="Auto-sort search results by filename"
            onChange={(librarySortByFileName) => update({ librarySortByFileName })}
          />
        }
      >
        <p className="settings-strong">Auto-sort search results by filename</p>
        <p className="settings-muted">{SORT_NOTE}</p>
      </Section>
      <Section title="AI Cleanup">
        <div className="field settings-field">
          <span className="field-label settings-label">Cleanup prompt</span>
          <p className="settings-muted">{CLEANUP_NOTE}</p>
          <PromptEditor
            textInUse={cleanupPrompt}
            activeId={activeId}
            saved={saved}
            note={PLACEHOLDER_NOTE}
            use={(text, id) => update({ cleanupPrompt: text, activeCleanupPromptId: id })}
            storeSaved={(savedCleanupPrompts) => update({ savedCleanupPrompts })}
          />
        </div>
      </Section>
    </div>
  );
}
