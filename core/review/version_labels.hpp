#pragma once
// How the versions dialog writes a version's cost, its age and the count on its button.

#include <chrono>
#include <optional>
#include <string>

namespace quillmark::review {

// "-" when unknown, "Free" for 0, "<$0.0001" below that, else "$" with four decimals.
std::string costLabel(std::optional<double> cost);

// "just now" under a minute, "{n} minute(s) ago", "{n} hour(s) ago", "{n} day(s) ago" under a
// week, else the local date as "Dec 5, 2026". A timestamp that does not read as a time is "-".
std::string relativeTime(const std::string& isoTimestamp,
                         std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

// The number on the "Additional Transcriptions" button: the versions plus the primary, and no
// badge at all for a page without versions.
std::optional<int> versionsBadge(std::size_t versionCount);

}  // namespace quillmark::review
