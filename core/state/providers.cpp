/*
 * Holds the provider rows in one function-local static table, built on the first call, and answers
 * every query with a linear search over it. Ids, labels and the JSON export all come from those
 * rows in table order, so a new row shows up in every list. The string_views in the rows point at
 * literals, so returned pointers and references stay valid for the program's life.
 */
#include "core/state/providers.hpp"

#include <algorithm>

namespace quillmark::state {

const std::vector<ProviderInfo>& providerTable() {
  static const std::vector<ProviderInfo> table = {
      {.kind = ProviderKind::OpenRouter, .id = "openrouter", .label = "OpenRouter", .shortLabel = "OpenRouter",
       .keyNeeded = true, .batchJobs = false, .serverAddress = false, .modelCatalogue = true, .recommended = true},
      {.kind = ProviderKind::Google, .id = "google", .label = "Google Gemini", .shortLabel = "Google",
       .keyNeeded = true, .batchJobs = true, .serverAddress = false, .modelCatalogue = true, .recommended = false},
      {.kind = ProviderKind::OpenAI, .id = "openai", .label = "OpenAI", .shortLabel = "OpenAI",
       .keyNeeded = true, .batchJobs = false, .serverAddress = false, .modelCatalogue = true, .recommended = false},
      {.kind = ProviderKind::Anthropic, .id = "anthropic", .label = "Anthropic", .shortLabel = "Anthropic",
       .keyNeeded = true, .batchJobs = true, .serverAddress = false, .modelCatalogue = true, .recommended = false},
      {.kind = ProviderKind::Local, .id = "local", .label = "Local Models", .shortLabel = "Local Models",
       .keyNeeded = false, .batchJobs = false, .serverAddress = true, .modelCatalogue = false, .recommended = false},
  };
  return table;
}

const ProviderInfo* lookupProvider(std::string_view id) {
  const auto& table = providerTable();
  const auto found = std::find_if(table.begin(), table.end(), [&](const ProviderInfo& info) { return info.id == id; });
  // The result is the address of the static row, valid after return; an id no row has gives null.
  return found == table.end() ? nullptr : &*found;
}

// Finds the row whose kind matches; each of the five enum values has one row in the table above.
const ProviderInfo& providerInfo(ProviderKind kind) {
  const auto& table = providerTable();
  // Every kind has its row; the table is written above beside the enum.
  return *std::find_if(table.begin(), table.end(), [&](const ProviderInfo& info) { return info.kind == kind; });
}

// Compares against the kind's own id, so an unknown id simply differs and gives false.
bool isProvider(std::string_view id, ProviderKind kind) { return providerInfo(kind).id == id; }

const std::vector<std::string>& providerIds() {
  // Copied once into owned strings on the first call, so callers get a stable reference to the
  // same vector.
  static const std::vector<std::string> ids = [] {
    std::vector<std::string> all;
    for (const ProviderInfo& info : providerTable()) all.emplace_back(info.id);
    return all;
  }();
  return ids;
}

bool isProviderId(std::string_view id) { return lookupProvider(id) != nullptr; }

std::string providerLabel(std::string_view id) {
  const ProviderInfo* info = lookupProvider(id);
  return std::string(info ? info->label : id);
}

std::string providerIdList(std::string_view lastSeparator) {
  const auto& ids = providerIds();
  std::string text;
  for (std::size_t i = 0; i < ids.size(); ++i) {
    // Only the separator in front of the last id is lastSeparator, chosen by i + 1 == size; a
    // single id gets no separator at all.
    if (i > 0) text += i + 1 == ids.size() ? lastSeparator : ", ";
    text += ids[i];
  }
  return text;
}

nlohmann::ordered_json providerTableJson() {
  nlohmann::ordered_json rows = nlohmann::ordered_json::array();
  for (const ProviderInfo& info : providerTable()) {
    // Keys keep this insertion order because the rows are ordered_json; the kind field is left
    // out.
    rows.push_back({{"id", info.id},
                    {"label", info.label},
                    {"shortLabel", info.shortLabel},
                    {"keyNeeded", info.keyNeeded},
                    {"batchJobs", info.batchJobs},
                    {"serverAddress", info.serverAddress},
                    {"modelCatalogue", info.modelCatalogue},
                    {"recommended", info.recommended}});
  }
  return rows;
}

}  // namespace quillmark::state
