#pragma once
// The models the pickers offer: the list in use with retired names left out and each entry's
// value score.

#include "core/catalogue/catalogue_entry.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <string_view>
#include <vector>

namespace quillmark::catalogue {

struct PickerModel {
  CatalogueEntry entry;
  std::optional<double> value;
};

// `list` in order, without the names retired for their provider at `now`, each with its value
// (computed over the whole of `list`).
std::vector<PickerModel> pickerModels(const std::vector<CatalogueEntry>& list,
                                      std::chrono::system_clock::time_point now);

// The models offered for `provider`: those whose provider equals it; none for "local", whose
// model names are typed.
std::vector<PickerModel> modelsForProvider(const std::vector<PickerModel>& models, std::string_view provider);

// The pickers' first order: value, highest first, models without a value last; ties keep their
// list order.
void sortByValue(std::vector<PickerModel>& models);

// The entry's JSON with "value" added (null when it has none).
nlohmann::ordered_json pickerModelToJson(const PickerModel& model);

}  // namespace quillmark::catalogue
