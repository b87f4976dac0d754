// Which saved prompt counts as current, and what saving, renaming and deleting do to the
// text in use.

#include "core/engine/prompt_library.hpp"

#include <gtest/gtest.h>

namespace quillmark::engine {
namespace {

// Tests prompt-library helpers that work on a vector of SavedPrompt and a PromptSelection, which
// holds the text in use and the active id. The save, rename and delete calls change both in place.
// The two-prompt list is rebuilt in each test, so edits never carry over to another test. Each
// test acts on the library, then reads back the selection and, where it matters, whether the
// unsaved row shows.
std::vector<SavedPrompt> twoPrompts() {
  return {{"default-prompt", "Default Prompt", "Transcribe."}, {"letters", "Letters", "Letters."}};
}

TEST(PromptLibrary, CurrentIsTheActiveOneWithThatTextElseAnyWithIt) {
  std::vector<SavedPrompt> saved = twoPrompts();
  saved.push_back({"copy", "Copy", "Transcribe."});
  EXPECT_EQ(currentPromptId({"Transcribe.", "copy"}, saved), "copy");
  // Here the active id points at a prompt with different text, so the first saved prompt that
  // holds the text wins over the later copy.
  EXPECT_EQ(currentPromptId({"Transcribe.", "letters"}, saved), "default-prompt");
  EXPECT_EQ(currentPromptId({"Edited.", "letters"}, saved), std::nullopt);
  EXPECT_TRUE(showsUnsavedRow({"Edited.", "letters"}, saved, false));
  EXPECT_FALSE(showsUnsavedRow({"Edited.", "letters"}, saved, true));
  EXPECT_FALSE(showsUnsavedRow({"  ", std::nullopt}, saved, false));
}

TEST(PromptLibrary, DeletingThePromptInUseKeepsItsText) {
  std::vector<SavedPrompt> saved = twoPrompts();
  PromptSelection selection{"Letters.", "letters"};
  // Deleting the active prompt clears activeId but leaves textInUse, which now matches no saved
  // prompt.
  deletePrompt(saved, selection, "letters");
  EXPECT_EQ(saved.size(), 1u);
  EXPECT_EQ(selection.textInUse, "Letters.");
  EXPECT_EQ(selection.activeId, std::nullopt);
  EXPECT_TRUE(showsUnsavedRow(selection, saved, false));
}

TEST(PromptLibrary, SavingAndRenamingTakeTrimmedNonBlankNames) {
  std::vector<SavedPrompt> saved = twoPrompts();
  PromptSelection selection{"Transcribe.", "default-prompt"};
  EXPECT_EQ(saveAsNewPrompt(saved, selection, "   ", "New text."), std::nullopt);
  EXPECT_EQ(saved.size(), 2u);
  const auto id = saveAsNewPrompt(saved, selection, "  Registers ", "New text.");
  ASSERT_TRUE(id);
  EXPECT_EQ(saved.back().name, "Registers");
  EXPECT_EQ(selection.textInUse, "New text.");
  EXPECT_EQ(selection.activeId, id);
  EXPECT_FALSE(renamePrompt(saved, *id, " "));
  EXPECT_TRUE(renamePrompt(saved, *id, " Parish registers "));
  EXPECT_EQ(saved.back().name, "Parish registers");
  // saveOverPrompt writes the new text into the named prompt, makes that prompt active and puts
  // the same text in use.
  saveOverPrompt(saved, selection, "letters", "Letters, edited.");
  EXPECT_EQ(saved[1].text, "Letters, edited.");
  EXPECT_EQ(selection.activeId, "letters");
  EXPECT_EQ(selection.textInUse, "Letters, edited.");
}

}  // namespace
}  // namespace quillmark::engine
