/*
 * Applies the saved-prompt rules to a list of SavedPrompt and the PromptSelection in use, changing
 * both in place. Every lookup is by id or by exact text. findPrompt returns a pointer into the
 * vector, and each caller uses it before the vector changes.
 */
#include "core/engine/prompt_library.hpp"

#include "core/util/text_helpers.hpp"
#include "core/util/uuid.hpp"

#include <algorithm>

namespace quillmark::engine {
namespace {

SavedPrompt* findPrompt(std::vector<SavedPrompt>& saved, std::string_view id) {
  const auto found =
      std::find_if(saved.begin(), saved.end(), [&](const SavedPrompt& prompt) { return prompt.id == id; });
  // A pointer into the vector; any insertion or erase can invalidate it.
  return found == saved.end() ? nullptr : &*found;
}

}  // namespace

std::optional<std::string> currentPromptId(const PromptSelection& selection,
                                           const std::vector<SavedPrompt>& saved) {
  if (selection.activeId) {
    for (const SavedPrompt& prompt : saved) {
      // Example: two prompts both hold text "x" and the active id is the second's, so the second
      // is current. Once the text in use becomes "y", the first prompt with text "y" is current
      // instead.
      if (prompt.id == *selection.activeId && prompt.text == selection.textInUse) return prompt.id;
    }
  }
  for (const SavedPrompt& prompt : saved) {
    if (prompt.text == selection.textInUse) return prompt.id;
  }
  return std::nullopt;
}

bool showsUnsavedRow(const PromptSelection& selection, const std::vector<SavedPrompt>& saved,
                     bool naming) {
  return !naming && !util::isBlank(selection.textInUse) && !currentPromptId(selection, saved);
}

std::optional<std::string> saveAsNewPrompt(std::vector<SavedPrompt>& saved, PromptSelection& selection,
                                           std::string_view name, std::string_view text) {
  const std::string_view trimmed = util::trimSpace(name);
  if (trimmed.empty()) return std::nullopt;
  // Only the name is trimmed; the text is kept as given.
  SavedPrompt prompt{util::randomUuid(), std::string(trimmed), std::string(text)};
  // The selection copies from prompt before prompt is moved into the list.
  selection = {prompt.text, prompt.id};
  saved.push_back(std::move(prompt));
  return selection.activeId;
}

bool renamePrompt(std::vector<SavedPrompt>& saved, std::string_view id, std::string_view name) {
  const std::string_view trimmed = util::trimSpace(name);
  SavedPrompt* prompt = findPrompt(saved, id);
  // Also false for an unknown id or an unchanged name.
  if (trimmed.empty() || !prompt || prompt->name == trimmed) return false;
  prompt->name = std::string(trimmed);
  return true;
}

void deletePrompt(std::vector<SavedPrompt>& saved, PromptSelection& selection, std::string_view id) {
  // Erases every entry with that id and leaves textInUse alone.
  std::erase_if(saved, [&](const SavedPrompt& prompt) { return prompt.id == id; });
  if (selection.activeId == id) selection.activeId.reset();
}

void saveOverPrompt(std::vector<SavedPrompt>& saved, PromptSelection& selection, std::string_view id,
                    std::string_view text) {
  SavedPrompt* prompt = findPrompt(saved, id);
  // An unknown id changes neither the list nor the selection.
  if (!prompt) return;
  prompt->text = std::string(text);
  selection = {prompt->text, prompt->id};
}

}  // namespace quillmark::engine
