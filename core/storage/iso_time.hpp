#pragma once
// Times in files are ISO 8601 strings in UTC with milliseconds ("2026-03-01T09:30:00.000Z").

#include <chrono>
#include <optional>
#include <string>

namespace quillmark::storage {

using Clock = std::chrono::system_clock;

std::string formatIsoTime(Clock::time_point time);
std::string nowIso();
// Accepts "YYYY-MM-DDTHH:MM:SS", optional fraction, then "Z" or "+HH:MM"/"-HH:MM" (no zone
// reads as UTC). Anything else is std::nullopt.
std::optional<Clock::time_point> parseIsoTime(const std::string& text);

}  // namespace quillmark::storage
