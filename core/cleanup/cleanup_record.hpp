#pragma once
// One stored AI clean-up of one library page, as its JSON file holds it.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace quillmark::cleanup {

inline constexpr const char* kTextImageMode = "text-image";
inline constexpr const char* kTextMode = "text";  // earlier clean-ups sent without the page image

struct CleanupRecord {
  std::string docHash;      // the document key: SHA-1 of its path in the library
  int pageNumber = 0;       // 1-based
  std::string mode = kTextImageMode;
  std::string cleanedText;  // possibly edited by hand
  std::string model;
  std::string provider;
  std::string createdAt;    // ISO time of the clean-up or of the last hand edit
  std::optional<double> cost;
  nlohmann::ordered_json extra = nlohmann::ordered_json::object();  // keys this version does not know
};

nlohmann::ordered_json toJson(const CleanupRecord& record);

// Nothing for a value that is not a clean-up record (a page number that is not a positive
// whole number, text that is not a string): a damaged file counts as no clean-up.
std::optional<CleanupRecord> cleanupRecordFromJson(const nlohmann::ordered_json& json);

// Whether `candidate` is newer than `current` by `createdAt` (times compared as instants;
// text that is not a time compares as text).
bool isNewerCleanup(const CleanupRecord& candidate, const CleanupRecord& current);

}  // namespace quillmark::cleanup
