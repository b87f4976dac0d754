#pragma once
// Texts every export format shares: provider names as users know them, the stopped-early note,
// dates, and the versions a page brings along.

#include "core/storage/records.hpp"

#include <map>
#include <string>
#include <vector>

namespace quillmark::results {

inline constexpr const char* kStoppedEarlyNote =
    "Stopped early: the AI didn't finish this page. Check the text against the page.";

// Extra model results per page id, newest first; only pages that have any.
using VersionsMap = std::map<std::string, std::vector<storage::VersionRecord>>;

// "openrouter" -> "OpenRouter" and so on; other ids unchanged; "" -> "unknown".
std::string providerDisplayName(const std::string& provider);

// The text as exported: the note and two line feeds first when the page stopped early.
std::string exportedText(const storage::TranscriptionRecord& record);
std::string exportedText(const storage::VersionRecord& version);

// The record's timestamp as ISO 8601 in UTC with milliseconds; a text that is not a time is
// given back unchanged.
std::string isoTimestamp(const std::string& timestamp);

// "March 7, 2026" in local time; the text unchanged when it is not a time.
std::string longUsDate(const std::string& timestamp);

// The page's versions, or an empty list; `versions` may be null.
const std::vector<storage::VersionRecord>& versionsOf(const VersionsMap* versions, const std::string& pageId);

}  // namespace quillmark::results
