/*
 * Builds a run's provider from the settings JSON: it settles the provider id, picks the models,
 * and reads that provider's stored record, or its defaults, into ProviderSettings together with
 * the key the caller supplies.
 */
#include "core/processing/provider_setup.hpp"

#include "core/engine/model_settings.hpp"
#include "core/state/providers.hpp"
#include "core/state/settings_defaults.hpp"
#include "core/util/error.hpp"

#include <algorithm>
#include <utility>

namespace quillmark::processing {
namespace {

// A missing field or a non-string value gives an empty string rather than throwing.
std::string textField(const nlohmann::ordered_json& record, const char* key) {
  const auto found = record.find(key);
  return found != record.end() && found->is_string() ? found->get<std::string>() : "";
}

std::vector<std::string> selectedModels(const nlohmann::ordered_json& settings) {
  std::vector<std::string> models;
  const auto found = settings.find("selectedModels");
  if (found == settings.end() || !found->is_array()) return models;
  for (const auto& model : *found) {
    // Non-string entries and empty names are skipped.
    if (model.is_string() && !model.get<std::string>().empty()) models.push_back(model.get<std::string>());
  }
  return models;
}

}  // namespace

RunProvider runProviderFromSettings(const nlohmann::ordered_json& settings, std::string providerId,
                                    std::vector<std::string> models, std::string apiKey) {
  const std::string selected = textField(settings, "selectedProvider");
  if (providerId.empty()) providerId = selected;
  if (!state::isProviderId(providerId)) {
    throw util::Error(util::ErrorKind::Invalid, "Unknown provider: " + providerId);
  }
  // The stored model selection applies only to the selected provider; another provider given
  // explicitly with no models keeps an empty list.
  if (models.empty() && providerId == selected) models = selectedModels(settings);
  const auto providers = settings.find("providers");
  const bool stored = providers != settings.end() && providers->is_object() && providers->contains(providerId);
  // A provider with no stored entry, or settings with no "providers" object, falls back to that
  // provider's defaults.
  const nlohmann::ordered_json record = stored ? (*providers)[providerId] : state::defaultProviderSettings(providerId);
  RunProvider provider;
  provider.id = providerId;
  provider.models = std::move(models);
  provider.settings.apiKey = std::move(apiKey);
  // Only the "local" provider carries a base URL; every other provider gets an empty one.
  provider.settings.baseUrl = providerId == "local" ? textField(record, "baseUrl") : "";
  provider.settings.primaryModel =
      engine::modelSettingsFromJson(record.value("primaryModel", nlohmann::ordered_json::object()));
  provider.settings.fallbackModel =
      engine::modelSettingsFromJson(record.value("fallbackModel", nlohmann::ordered_json::object()));
  const auto fallback = record.find("fallbackEnabled");
  // Fallback is on only for a stored boolean true; a missing or non-boolean value means off.
  provider.settings.fallbackEnabled = fallback != record.end() && fallback->is_boolean() && fallback->get<bool>();
  return provider;
}

// E.g. 0 becomes 1 and anything above kMaxThreadCount becomes kMaxThreadCount.
int clampThreadCount(int threadCount) { return std::clamp(threadCount, 1, kMaxThreadCount); }

}  // namespace quillmark::processing
