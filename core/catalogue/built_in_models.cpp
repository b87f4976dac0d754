#include "core/catalogue/built_in_models.hpp"

#include "core/util/error.hpp"

namespace quillmark::catalogue {

const std::vector<CatalogueEntry>& builtInModels() {
  static const std::vector<CatalogueEntry> models = [] {
    const auto json = nlohmann::json::parse(builtInModelsJson(), nullptr, false);
    auto entries = catalogueEntriesFromJson(json);
    // The data file ships with the build and a test reads it whole: an entry lost here means
    // the file was edited into a shape the reader does not accept.
    if (json.is_discarded() || entries.size() != json.size()) {
      throw util::Error(util::ErrorKind::Internal, "the built-in model list is damaged");
    }
    return entries;
  }();
  return models;
}

}  // namespace quillmark::catalogue
