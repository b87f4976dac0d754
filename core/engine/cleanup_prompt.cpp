/*
 * Fills a clean-up prompt template by placeholder replacement. The image note is placed before the
 * OCR text is inserted, so a "{IMAGE_NOTE}" inside the page text stays literal. Each placeholder
 * is replaced once at most.
 */
#include "core/engine/cleanup_prompt.hpp"

#include "core/engine/default_prompts.hpp"
#include "core/util/text_helpers.hpp"

namespace quillmark::engine {
namespace {

constexpr std::string_view kImageNotePlaceholder = "{IMAGE_NOTE}";
constexpr std::string_view kOcrTextPlaceholder = "{OCR_TEXT}";

void replaceFirst(std::string& text, std::string_view placeholder, std::string_view value) {
  const auto at = text.find(placeholder);
  if (at != std::string::npos) text.replace(at, placeholder.size(), value);
}

}  // namespace

std::string fillCleanupPrompt(std::string_view promptTemplate, std::string_view ocrText,
                              std::string_view mode) {
  std::string prompt(promptTemplate);
  // In text mode the placeholder is removed, leaving whatever surrounded it.
  replaceFirst(prompt, kImageNotePlaceholder,
               mode == kTextImageMode ? kCleanupImageNote : std::string_view());
  if (prompt.find(kOcrTextPlaceholder) != std::string::npos) {
    replaceFirst(prompt, kOcrTextPlaceholder, ocrText);
    return prompt;
  }
  // Trailing whitespace is trimmed so the OCR block always follows exactly one blank line.
  std::string out(util::trimTrailingSpace(prompt));
  out += "\n\nOCR text:\n<<<\n";
  out += ocrText;
  out += "\n>>>";
  return out;
}

}  // namespace quillmark::engine
