/*
 * Builds the pickers' model list from a catalogue list. pickerModels drops retired names and
 * attaches value scores, modelsForProvider narrows the result to one provider, sortByValue orders
 * it, and pickerModelToJson serialises each model. The spread is taken before retired entries are
 * dropped, so retired models can still set the cheapest and dearest ends.
 */
#include "core/catalogue/picker_models.hpp"

#include "core/catalogue/model_value.hpp"
#include "core/state/retired_models.hpp"

#include <algorithm>

namespace quillmark::catalogue {

std::vector<PickerModel> pickerModels(const std::vector<CatalogueEntry>& list,
                                      std::chrono::system_clock::time_point now) {
  const auto spread = costSpread(list);
  std::vector<PickerModel> models;
  models.reserve(list.size());
  for (const CatalogueEntry& entry : list) {
    if (state::isRetiredModel(entry.provider, entry.name, now)) continue;
    models.push_back({entry, valueScore(entry, spread)});
  }
  return models;
}

std::vector<PickerModel> modelsForProvider(const std::vector<PickerModel>& models, std::string_view provider) {
  std::vector<PickerModel> offered;
  // "local" returns an empty list before any filtering, even if some entry names that provider.
  if (provider == "local") return offered;
  std::copy_if(models.begin(), models.end(), std::back_inserter(offered),
               [&](const PickerModel& model) { return model.entry.provider == provider; });
  return offered;
}

void sortByValue(std::vector<PickerModel>& models) {
  std::stable_sort(models.begin(), models.end(), [](const PickerModel& a, const PickerModel& b) {
    // A model with a value sorts before one without. When neither has one, the comparison returns
    // false both ways, so stable_sort keeps their list order.
    if (a.value.has_value() != b.value.has_value()) return a.value.has_value();
    return a.value && *a.value > *b.value;
  });
}

nlohmann::ordered_json pickerModelToJson(const PickerModel& model) {
  nlohmann::ordered_json json = catalogueEntryToJson(model.entry);
  json["value"] = model.value ? nlohmann::ordered_json(*model.value) : nlohmann::ordered_json();
  return json;
}

}  // namespace quillmark::catalogue
