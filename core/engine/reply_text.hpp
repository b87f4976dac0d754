#pragma once
// Rules that turn a model's reply into page text and judge how the reply ended. Pure
// functions; thread-safe.

#include "core/engine/stop_kind.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace quillmark::engine {

// The text after the first "Transcription:" up to the next one (or the end), fence-stripped;
// a reply without the marker is used whole.
std::string extractTranscription(std::string_view reply);

// Removes one surrounding code fence: a leading ``` with its language word and line break, and
// a trailing line break with ```.
std::string stripFences(std::string_view reply);

// True when the text contains one of the known refusal phrases (exact letter case).
bool isRefusal(std::string_view text);

// Finish reasons are compared in lower case.
bool isLimitFinish(std::string_view finishReason);
bool isRecitationFinish(std::string_view finishReason);
// An empty reason counts as normal.
bool isNormalFinish(std::string_view finishReason);

// Removes the "14: " prefixes a numbered retry asked for, but only from numbers that keep
// rising, so text that itself starts with "2:" after line 2 is kept.
std::string stripLineNumbers(std::string_view text);

// Nothing for a normal finish; else Loop when the text ends in a loop, Limit for a limit
// finish, and Recited for every other abnormal finish (a safety stop included).
std::optional<StopKind> classifyStop(std::string_view finishReason, std::string_view text);

}  // namespace quillmark::engine
