#pragma once
// The prompt texts the settings record starts with. The settings defaults, the settings screen's
// "reset" and the engine's requests all read these, so there is one copy of each text.

#include <string_view>

namespace quillmark::state {

inline constexpr std::string_view kDefaultPromptId = "default-prompt";
inline constexpr std::string_view kDefaultPromptName = "Default Prompt";
inline constexpr std::string_view kDefaultCleanupPromptId = "default-cleanup-prompt";
inline constexpr std::string_view kDefaultCleanupPromptName = "Default Cleanup Prompt";

// Every provider's primary model.
extern const std::string_view kDefaultTranscriptionPrompt;
// Every provider's fallback model.
extern const std::string_view kDefaultFallbackPrompt;
// The clean-up template, with the "{IMAGE_NOTE}" and "{OCR_TEXT}" placeholders.
extern const std::string_view kDefaultCleanupPrompt;

}  // namespace quillmark::state
