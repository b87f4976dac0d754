/*
 * Converts catalogue entries between JSON and CatalogueEntry. Reading checks each field's JSON
 * type through readField and rejects the whole entry on the first mismatch. A list keeps its
 * passing entries in order and drops the rest. Writing emits the required fields and only the
 * optional ones that hold a value, in a fixed key order.
 */
#include "core/catalogue/catalogue_entry.hpp"

#include <type_traits>

namespace quillmark::catalogue {
namespace {

using Json = nlohmann::json;

// Reads one field into `out`. False when the field is mistyped, or missing and required.
template <typename T>
bool readField(const Json& object, const char* key, bool required, std::optional<T>& out) {
  const auto found = object.find(key);
  // A missing or null field passes only when it is optional, and out then stays empty.
  if (found == object.end() || found->is_null()) return !required;
  // The type check is chosen at compile time: bool needs a JSON boolean, double accepts any JSON
  // number, integers included, and every other T must be a string.
  if constexpr (std::is_same_v<T, bool>) {
    if (!found->is_boolean()) return false;
  } else if constexpr (std::is_same_v<T, double>) {
    if (!found->is_number()) return false;
  } else {
    if (!found->is_string()) return false;
  }
  out = found->get<T>();
  return true;
}

template <typename T>
void putOptional(nlohmann::ordered_json& json, const char* key, const std::optional<T>& value) {
  if (value) json[key] = *value;
}

}  // namespace

std::optional<CatalogueEntry> catalogueEntryFromJson(const Json& value) {
  if (!value.is_object()) return std::nullopt;
  std::optional<std::string> name, provider, status;
  std::optional<double> inputCost, outputCost;
  CatalogueEntry entry;
  // The && chain stops at the first field that fails, so later fields are not read into entry.
  const bool valid = readField(value, "name", true, name) && readField(value, "provider", true, provider) &&
                     readField(value, "status", true, status) &&
                     readField(value, "input_cost", true, inputCost) &&
                     readField(value, "output_cost", true, outputCost) &&
                     readField(value, "open_source", false, entry.openSource) &&
                     readField(value, "word_accuracy", false, entry.wordAccuracy) &&
                     readField(value, "cer", false, entry.cer) &&
                     readField(value, "score", false, entry.score) &&
                     readField(value, "speed", false, entry.speed) &&
                     readField(value, "cost_per_image", false, entry.costPerImage);
  // An empty name also rejects the entry; once valid is true, each required optional holds a
  // value, so the dereferences below are always filled.
  if (!valid || name->empty()) return std::nullopt;
  entry.name = std::move(*name);
  entry.provider = std::move(*provider);
  entry.status = std::move(*status);
  entry.inputCost = *inputCost;
  entry.outputCost = *outputCost;
  return entry;
}

std::vector<CatalogueEntry> catalogueEntriesFromJson(const Json& list) {
  std::vector<CatalogueEntry> entries;
  if (!list.is_array()) return entries;
  entries.reserve(list.size());
  for (const Json& item : list) {
    if (auto entry = catalogueEntryFromJson(item)) entries.push_back(std::move(*entry));
  }
  return entries;
}

nlohmann::ordered_json catalogueEntryToJson(const CatalogueEntry& entry) {
  // ordered_json keeps insertion order: name, provider and status first, then the quality fields,
  // then both costs, then cost_per_image.
  nlohmann::ordered_json json{{"name", entry.name}, {"provider", entry.provider}, {"status", entry.status}};
  putOptional(json, "open_source", entry.openSource);
  putOptional(json, "word_accuracy", entry.wordAccuracy);
  putOptional(json, "cer", entry.cer);
  putOptional(json, "score", entry.score);
  putOptional(json, "speed", entry.speed);
  // Both costs are always written, even when they are 0.
  json["input_cost"] = entry.inputCost;
  json["output_cost"] = entry.outputCost;
  putOptional(json, "cost_per_image", entry.costPerImage);
  return json;
}

nlohmann::ordered_json catalogueEntriesToJson(const std::vector<CatalogueEntry>& entries) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const CatalogueEntry& entry : entries) list.push_back(catalogueEntryToJson(entry));
  return list;
}

}  // namespace quillmark::catalogue
