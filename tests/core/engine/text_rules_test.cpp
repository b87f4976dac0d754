// Clean-up prompt filling, repetition and length ratios, and tokens of scripts written without
// spaces.

#include "core/engine/cleanup_prompt.hpp"
#include "core/engine/default_prompts.hpp"
#include "core/engine/repetition.hpp"
#include "core/engine/tokens.hpp"

#include <gtest/gtest.h>

namespace quillmark::engine {
namespace {

TEST(FillCleanupPrompt, PlaceholdersAreFilledLiterallyOnce) {
  const std::string ocr = "Cost $1 {OCR_TEXT} $& {IMAGE_NOTE}";
  const std::string text = fillCleanupPrompt("A {IMAGE_NOTE}B {OCR_TEXT} C {OCR_TEXT}", ocr, "text");
  EXPECT_EQ(text, "A B " + ocr + " C {OCR_TEXT}");
  EXPECT_EQ(fillCleanupPrompt("{IMAGE_NOTE}x {OCR_TEXT}", "o", "text-image"),
            std::string(kCleanupImageNote) + "x o");
}

TEST(FillCleanupPrompt, ATemplateWithoutThePlaceholderGetsTheTextAtTheEnd) {
  EXPECT_EQ(fillCleanupPrompt("Fix this page.  \n\n", "line one\nline two", "text"),
            "Fix this page.\n\nOCR text:\n<<<\nline one\nline two\n>>>");
}

TEST(FillCleanupPrompt, TheDefaultTemplateInBothModes) {
  const std::string textOnly = fillCleanupPrompt(kDefaultCleanupPrompt, "OCR", "text");
  EXPECT_NE(textOnly.find("rather than guessing.\n\nOutput only"), std::string::npos);
  EXPECT_TRUE(textOnly.ends_with("OCR text:\n<<<\nOCR\n>>>"));
  const std::string withImage = fillCleanupPrompt(kDefaultCleanupPrompt, "OCR", "text-image");
  EXPECT_NE(withImage.find("guessing.\n- A rendered image of the page is attached."), std::string::npos);
}

std::string words(int count, const std::string& stem) {
  std::string text;
  for (int i = 0; i < count; ++i) text += stem + std::to_string(i) + " ";
  return text;
}

std::string repeated(const std::string& passage, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += passage;
  return text;
}

TEST(Repetition, RatioCountsWindowsSeenThreeTimes) {
  const std::string passage = "one two three four five six seven eight ";
  EXPECT_EQ(repetitionRatio(repeated(passage, 4)), 0);  // 32 tokens: too short to judge
  EXPECT_EQ(repetitionRatio(words(60, "w")), 0);
  // 40 distinct tokens, then the passage five times: the 33 windows inside the copies each
  // occur 4 or 5 times, the 40 that start among the distinct tokens once.
  const std::string text = words(40, "w") + repeated(passage, 5);
  const double ratio = repetitionRatio(text);
  EXPECT_DOUBLE_EQ(ratio, 33.0 / 73.0);
  // Three copies are not enough: only the windows that start a copy occur three times.
  EXPECT_DOUBLE_EQ(repetitionRatio(words(40, "w") + repeated(passage, 3)), 3.0 / 57.0);
  EXPECT_TRUE(isRepetitive(text));
  // A register whose OCR repeats just as much is not a looping model.
  EXPECT_FALSE(isRepetitive(text, text));
  EXPECT_TRUE(isRepetitive(text, words(50, "o")));
}

TEST(Repetition, LengthRatioOfTokens) {
  EXPECT_EQ(lengthRatio("", "anything here"), 1);
  EXPECT_DOUBLE_EQ(lengthRatio("a b c d", "a b"), 0.5);
  EXPECT_DOUBLE_EQ(lengthRatio("東京 are", "東京 are"), 1);
}

TEST(Tokens, ScriptsWithoutSpacesGiveOneTokenPerCharacter) {
  const auto tokens = tokenize("  Ünd 東京タワー한국\u00a0ไทยx\tMIXED東");
  std::vector<std::string> texts;
  for (const auto& token : tokens) texts.push_back(token.text);
  EXPECT_EQ(texts, (std::vector<std::string>{"ünd", "東", "京", "タ", "ワ", "ー", "한", "국", "ไ",
                                             "ท", "ย", "x", "mixed", "東"}));
  EXPECT_EQ(tokens[0].offset, 2u);
  EXPECT_EQ(tokens[1].offset, 7u);  // after "Ünd " (Ü is two bytes)
}

}  // namespace
}  // namespace quillmark::engine
