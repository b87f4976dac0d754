#pragma once
// The prompt texts Quillmark ships with, and the fixed texts added to prompts. The default
// prompts themselves live with the settings defaults (which cannot depend on the engine); the
// engine names them here so its callers need one header.

#include "core/state/default_prompts.hpp"

#include <string_view>

namespace quillmark::engine {

using state::kDefaultCleanupPrompt;
using state::kDefaultCleanupPromptId;
using state::kDefaultCleanupPromptName;
using state::kDefaultFallbackPrompt;
using state::kDefaultPromptId;
using state::kDefaultPromptName;
using state::kDefaultTranscriptionPrompt;

// Put in place of "{IMAGE_NOTE}" in text + image mode; ends with a line break.
extern const std::string_view kCleanupImageNote;
// Appended to a prompt when a reply was cut off, so the retry can be joined line by line.
extern const std::string_view kNumberedRetryInstruction;
// Shown beside the settings screen's clean-up prompt editor.
extern const std::string_view kCleanupPromptHelp;

}  // namespace quillmark::engine
