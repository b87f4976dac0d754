/*
 * Converts one page's clean-up record to and from JSON. Known fields are read leniently with
 * defaults. Any other key is kept in extra and written back, so a file passes through this version
 * without losing those keys.
 */
#include "core/cleanup/cleanup_record.hpp"

#include "core/storage/iso_time.hpp"

#include <algorithm>
#include <cmath>

namespace quillmark::cleanup {
namespace {

using Json = nlohmann::ordered_json;

constexpr const char* kKnownKeys[] = {"docHash", "model", "provider", "createdAt", "mode",
                                      "pageNumber", "cleanedText", "cost"};

std::string stringOr(const Json& json, const char* key, std::string fallback = {}) {
  const auto found = json.find(key);
  return found != json.end() && found->is_string() ? found->get<std::string>() : fallback;
}

std::optional<int> pageNumberOf(const Json& json) {
  const auto found = json.find("pageNumber");
  if (found == json.end() || !found->is_number()) return std::nullopt;
  const double value = found->get<double>();
  // Accepts any whole number from 1 to 1e9, even one stored as a float: 3.0 gives 3, while 2.5, 0
  // or 5e9 give nothing. The upper bound keeps the cast within int.
  if (value < 1 || value != std::floor(value) || value > 1e9) return std::nullopt;
  return static_cast<int>(value);
}

}  // namespace

Json toJson(const CleanupRecord& record) {
  Json json = {{"docHash", record.docHash}, {"pageNumber", record.pageNumber}, {"mode", record.mode},
               {"cleanedText", record.cleanedText}, {"model", record.model}, {"provider", record.provider},
               {"createdAt", record.createdAt}};
  if (record.cost) json["cost"] = *record.cost;
  for (const auto& [key, value] : record.extra.items()) {
    // A key in extra never overrides a field; cost is written only when known.
    if (!json.contains(key)) json[key] = value;
  }
  return json;
}

std::optional<CleanupRecord> cleanupRecordFromJson(const Json& json) {
  if (!json.is_object()) return std::nullopt;
  const std::optional<int> page = pageNumberOf(json);
  const auto text = json.find("cleanedText");
  if (!page || text == json.end() || !text->is_string()) return std::nullopt;
  CleanupRecord record;
  record.docHash = stringOr(json, "docHash");
  record.pageNumber = *page;
  // A missing docHash reads as empty, and a missing mode as text-image.
  record.mode = stringOr(json, "mode", kTextImageMode);
  record.cleanedText = text->get<std::string>();
  record.model = stringOr(json, "model");
  record.provider = stringOr(json, "provider");
  record.createdAt = stringOr(json, "createdAt");
  // A cost that is not a number is dropped, and since it is a known key it is not kept in extra
  // either.
  if (const auto cost = json.find("cost"); cost != json.end() && cost->is_number()) record.cost = cost->get<double>();
  for (const auto& [key, value] : json.items()) {
    if (std::find(std::begin(kKnownKeys), std::end(kKnownKeys), key) == std::end(kKnownKeys)) record.extra[key] = value;
  }
  return record;
}

bool isNewerCleanup(const CleanupRecord& candidate, const CleanupRecord& current) {
  const auto candidateTime = storage::parseIsoTime(candidate.createdAt);
  const auto currentTime = storage::parseIsoTime(current.createdAt);
  if (candidateTime && currentTime) return *candidateTime > *currentTime;
  // When either time does not parse, the strings are compared as text. Equal times give false, so
  // the record already held stays.
  return candidate.createdAt > current.createdAt;
}

}  // namespace quillmark::cleanup
