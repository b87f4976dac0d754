#pragma once
// The rules of the saved-prompt lists (transcription and clean-up prompts) that the prompt
// editor follows. The text in use always lives in the settings; a saved list is a library the
// user picks from, so deleting a saved prompt never changes the text being sent.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark::engine {

struct SavedPrompt {
  std::string id;  // a random UUID for prompts the user saves
  std::string name;
  std::string text;
};

struct PromptSelection {
  std::string textInUse;
  std::optional<std::string> activeId;
};

// The saved prompt shown as current: the one named by the active id when it has exactly the
// text in use, else the first with exactly that text, else none.
std::optional<std::string> currentPromptId(const PromptSelection& selection,
                                           const std::vector<SavedPrompt>& saved);

// The "Unsaved prompt" row shows when no saved prompt is current, no name is being typed and
// the text in use is not blank.
bool showsUnsavedRow(const PromptSelection& selection, const std::vector<SavedPrompt>& saved,
                     bool naming);

// Appends a prompt under the trimmed name and makes it the one in use; a blank name saves
// nothing and returns nullopt. Returns the new id.
std::optional<std::string> saveAsNewPrompt(std::vector<SavedPrompt>& saved, PromptSelection& selection,
                                           std::string_view name, std::string_view text);

// Renames to the trimmed name; a blank name changes nothing. False when nothing changed.
bool renamePrompt(std::vector<SavedPrompt>& saved, std::string_view id, std::string_view name);

// Removes the prompt. When it was the active one, the text in use stays but its id is cleared.
void deletePrompt(std::vector<SavedPrompt>& saved, PromptSelection& selection, std::string_view id);

// "Save Prompt": the current saved prompt takes the edited text, which becomes the text in use.
void saveOverPrompt(std::vector<SavedPrompt>& saved, PromptSelection& selection, std::string_view id,
                    std::string_view text);

}  // namespace quillmark::engine
