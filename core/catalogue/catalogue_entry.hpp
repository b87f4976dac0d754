#pragma once
// One model of the catalogue: a provider's model with its measured quality, speed and prices.
// The built-in list and the remote list use the same record and the same JSON field names.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <vector>

namespace quillmark::catalogue {

struct CatalogueEntry {
  std::string name;      // the provider's model identifier; OpenRouter's carry "{maker}/"
  std::string provider;  // "openrouter", "openai", "anthropic" or "google"
  std::string status;    // "success" for a measured model
  std::optional<bool> openSource;
  std::optional<double> wordAccuracy;  // percent
  std::optional<double> cer;           // character error rate, percent
  std::optional<double> score;         // quality, percent
  std::optional<double> speed;         // seconds per page
  double inputCost = 0;                // dollars per million input tokens
  double outputCost = 0;               // dollars per million output tokens
  std::optional<double> costPerImage;  // measured dollars per page

  bool measured() const { return status == "success"; }
};

// The entry, or nothing when a required field is missing or any field has the wrong type.
// An optional field given as null reads as absent. Never throws.
std::optional<CatalogueEntry> catalogueEntryFromJson(const nlohmann::json& value);

// The entries of a list that pass, in order; nothing when `list` is not an array. A list from
// the network may hold entries this version does not understand, so a bad entry is dropped
// rather than failing the whole list.
std::vector<CatalogueEntry> catalogueEntriesFromJson(const nlohmann::json& list);

// The entry with the field names above ("open_source", "word_accuracy", "cost_per_image", ...);
// absent optional fields are left out.
nlohmann::ordered_json catalogueEntryToJson(const CatalogueEntry& entry);
nlohmann::ordered_json catalogueEntriesToJson(const std::vector<CatalogueEntry>& entries);

}  // namespace quillmark::catalogue
