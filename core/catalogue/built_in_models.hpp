#pragma once
// The model list built into the application (core/engine/data/models.json, compiled in at
// build time so that neither the app nor quillmark-cli needs a file beside it).

#include "core/catalogue/catalogue_entry.hpp"

#include <string_view>
#include <vector>

namespace quillmark::catalogue {

// The embedded JSON text, exactly as the data file holds it.
std::string_view builtInModelsJson();

// The built-in list, parsed once. Borrowed; lives for the whole process. Thread-safe.
const std::vector<CatalogueEntry>& builtInModels();

}  // namespace quillmark::catalogue
