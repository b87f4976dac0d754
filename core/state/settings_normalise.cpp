#include "core/state/settings_normalise.hpp"

#include "core/state/providers.hpp"
#include "core/state/retired_models.hpp"
#include "core/state/run_mode.hpp"
#include "core/state/settings_defaults.hpp"

#include <algorithm>

namespace quillmark::state {
namespace {

using Json = nlohmann::ordered_json;
using TimePoint = std::chrono::system_clock::time_point;

void replaceRetiredModel(Json& record, const char* which, const std::string& provider, TimePoint now) {
  auto model = record.find(which);
  if (model == record.end() || !model->is_object()) return;
  auto name = model->find("model");
  if (name != model->end() && name->is_string()) {
    *name = currentModelName(provider, name->get<std::string>(), now);
  }
}

// Each known provider: its default record with the stored fields over it. A stored model
// record replaces the default one whole; one that is not an object is not a model record.
Json normaliseProviders(const Json& stored, TimePoint now) {
  Json providers = Json::object();
  const Json* storedProviders = stored.contains("providers") && stored["providers"].is_object()
                                    ? &stored["providers"] : nullptr;
  for (const std::string& id : providerIds()) {
    Json record = defaultProviderSettings(id);
    if (storedProviders && storedProviders->contains(id) && (*storedProviders)[id].is_object()) {
      for (const auto& [field, value] : (*storedProviders)[id].items()) {
        const bool modelField = field == "primaryModel" || field == "fallbackModel";
        if (modelField && !value.is_object()) continue;
        record[field] = value;
      }
      replaceRetiredModel(record, "primaryModel", id, now);
      replaceRetiredModel(record, "fallbackModel", id, now);
    }
    providers[id] = std::move(record);
  }
  return providers;
}

Json normaliseSelectedModels(const Json& stored, TimePoint now) {
  Json models = Json::array();
  const auto selected = stored.find("selectedModels");
  if (selected == stored.end() || !selected->is_array()) return models;
  const auto provider = stored.find("selectedProvider");
  const std::string providerId =
      provider != stored.end() && provider->is_string() ? provider->get<std::string>() : "openrouter";
  for (const Json& entry : *selected) {
    if (!entry.is_string()) continue;
    const std::string name = currentModelName(providerId, entry.get<std::string>(), now);
    if (std::find(models.begin(), models.end(), Json(name)) == models.end()) models.push_back(name);
  }
  return models;
}

// A mode the screen does not know would leave its switch on neither side: dropped, it reads as
// live, as an absent one does.
void dropUnknownRunMode(Json& settings) {
  const auto mode = settings.find(kRunModeField);
  if (mode == settings.end()) return;
  if (!mode->is_string() || !isRunMode(mode->get<std::string>())) settings.erase(mode);
}

}  // namespace

Json normaliseSettings(const Json& stored, TimePoint now) {
  Json settings = defaultSettings();
  if (!stored.is_object()) return settings;
  for (const auto& [field, value] : stored.items()) settings[field] = value;
  settings["providers"] = normaliseProviders(stored, now);
  settings["selectedModels"] = normaliseSelectedModels(stored, now);
  dropUnknownRunMode(settings);
  return settings;
}

}  // namespace quillmark::state
