#pragma once
// The prompt texts Quillmark ships with, and the fixed texts added to prompts. The settings
// defaults take their prompt texts from here.

#include <string_view>

namespace quillmark::engine {

inline constexpr std::string_view kDefaultPromptId = "default-prompt";
inline constexpr std::string_view kDefaultPromptName = "Default Prompt";
inline constexpr std::string_view kDefaultCleanupPromptId = "default-cleanup-prompt";
inline constexpr std::string_view kDefaultCleanupPromptName = "Default Cleanup Prompt";

// Every provider's primary model.
extern const std::string_view kDefaultTranscriptionPrompt;
// Every provider's fallback model.
extern const std::string_view kDefaultFallbackPrompt;
// The clean-up template, with "{IMAGE_NOTE}" and "{OCR_TEXT}" placeholders.
extern const std::string_view kDefaultCleanupPrompt;
// Put in place of "{IMAGE_NOTE}" in text + image mode; ends with a line break.
extern const std::string_view kCleanupImageNote;
// Appended to a prompt when a reply was cut off, so the retry can be joined line by line.
extern const std::string_view kNumberedRetryInstruction;
// Shown beside the settings screen's clean-up prompt editor.
extern const std::string_view kCleanupPromptHelp;

}  // namespace quillmark::engine
