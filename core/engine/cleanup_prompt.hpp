#pragma once
// Filling a clean-up prompt template with a page's OCR text.

#include <string>
#include <string_view>

namespace quillmark::engine {

inline constexpr std::string_view kTextImageMode = "text-image";

// The first "{IMAGE_NOTE}" becomes the image note in mode "text-image" and nothing otherwise.
// The first "{OCR_TEXT}" becomes the OCR text, inserted literally; a template without it gets
// the OCR text in a "<<<" ">>>" block at the end.
std::string fillCleanupPrompt(std::string_view promptTemplate, std::string_view ocrText,
                              std::string_view mode);

}  // namespace quillmark::engine
