/*
 * Turns the normalised settings JSON into a typed AppSettings. Each field is read with a fallback
 * for absent or mistyped values. Every provider of the table gets its stored record or its
 * defaults. loadAppSettings reads the record through SettingsStore and passes it to
 * appSettingsFrom.
 */
#include "core/frontend/app_settings.hpp"

#include "core/engine/model_settings.hpp"
#include "core/processing/run_request.hpp"
#include "core/state/providers.hpp"
#include "core/state/run_mode.hpp"
#include "core/state/settings_defaults.hpp"
#include "core/state/settings_store.hpp"
#include "core/util/error.hpp"

#include <algorithm>

namespace quillmark::frontend {
namespace {

using Json = nlohmann::ordered_json;

// Returns the value only when its JSON type matches T, else `fallback`, so appSettingsFrom never
// throws on bad input. T is deduced from the fallback, hence the explicit <std::string> wherever a
// string literal is passed.
template <typename T>
T field(const Json& record, const char* key, T fallback) {
  const auto found = record.find(key);
  if (found == record.end()) return fallback;
  if constexpr (std::is_same_v<T, bool>) {
    return found->is_boolean() ? found->get<bool>() : fallback;
  } else if constexpr (std::is_same_v<T, int>) {
    return found->is_number_integer() ? found->get<int>() : fallback;
  } else {
    return found->is_string() ? found->get<std::string>() : fallback;
  }
}

std::vector<std::string> modelList(const Json& settings) {
  std::vector<std::string> models;
  const auto found = settings.find("selectedModels");
  // A missing or non-array field gives an empty list; non-string and empty entries are skipped, so
  // ["a", 3, ""] gives ["a"].
  if (found == settings.end() || !found->is_array()) return models;
  for (const Json& model : *found) {
    if (model.is_string() && !model.get<std::string>().empty()) models.push_back(model.get<std::string>());
  }
  return models;
}

engine::ProviderSettings providerSettings(const state::ProviderInfo& info, const Json& record) {
  engine::ProviderSettings settings;
  // Only a provider with a server address keeps a stored baseUrl; any other gets an empty one.
  settings.baseUrl = info.serverAddress ? field<std::string>(record, "baseUrl", "") : "";
  settings.primaryModel = engine::modelSettingsFromJson(record.value("primaryModel", Json::object()));
  settings.fallbackModel = engine::modelSettingsFromJson(record.value("fallbackModel", Json::object()));
  settings.fallbackEnabled = field(record, "fallbackEnabled", false);
  return settings;
}

}  // namespace

const engine::ProviderSettings& AppSettings::provider(std::string_view id) const {
  const auto found = providers.find(id);
  if (found == providers.end()) {
    throw util::Error(util::ErrorKind::Invalid, "Unknown provider: " + std::string(id));
  }
  return found->second;
}

AppSettings appSettingsFrom(const Json& settings) {
  AppSettings typed;
  typed.selectedProvider = field<std::string>(settings, "selectedProvider", "");
  // A missing or unknown id takes the first id of providerIds(), so selectedProvider always names
  // a table provider.
  if (!state::isProviderId(typed.selectedProvider)) typed.selectedProvider = state::providerIds().front();
  typed.selectedModels = modelList(settings);
  typed.threadCount =
      std::clamp(field(settings, "threadCount", processing::kDefaultThreadCount), 1, processing::kMaxThreadCount);
  typed.linePositions = field(settings, "linePositions", false);
  typed.batchMode = field<std::string>(settings, state::kRunModeField, "") == state::kBatchRunMode;
  typed.exports = results::exportSettingsFrom(settings.value("exports", Json::object()));
  typed.cleanupPrompt = field<std::string>(settings, "cleanupPrompt", "");
  const auto stored = settings.find("providers");
  for (const state::ProviderInfo& info : state::providerTable()) {
    const std::string id(info.id);
    // A missing or non-object record takes the provider's defaults, so every table provider has an
    // entry and provider() throws only for other ids.
    const bool has = stored != settings.end() && stored->is_object() && stored->contains(id) && (*stored)[id].is_object();
    typed.providers.emplace(id, providerSettings(info, has ? (*stored)[id] : state::defaultProviderSettings(id)));
  }
  return typed;
}

AppSettings loadAppSettings(platform::AppDatabase& database) {
  return appSettingsFrom(state::SettingsStore(database).settings());
}

}  // namespace quillmark::frontend
