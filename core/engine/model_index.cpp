/*
 * Looks up catalogue entries by model name. The constructor indexes each entry under its
 * lower-cased name and, for names with a slash, also under "provider:last segment". findModel
 * tries those keys, then scans the entries by their last path segment. For anthropic only, it then
 * compares names after hyphenateDigitDots.
 */
#include "core/engine/model_index.hpp"

#include "core/engine/text_helpers.hpp"

namespace quillmark::engine {

std::string lastPathSegment(std::string_view name) {
  const auto slash = name.rfind('/');
  return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

ModelIndex::ModelIndex(std::vector<CatalogueEntry> entries) : entries_(std::move(entries)) {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const std::string name = asciiLower(entries_[i].name);
    // emplace keeps the existing value when a key repeats, so the earlier entry wins.
    keys_.emplace(name, i);
    if (name.find('/') != std::string::npos) {
      keys_.emplace(entries_[i].provider + ":" + lastPathSegment(name), i);
    }
  }
}

const CatalogueEntry* ModelIndex::findModel(std::string_view model, std::string_view provider) const {
  const std::string name = asciiLower(std::string(model));
  const std::string providerName(provider);
  // For example, model "GPT-X" with provider "openai" tries "gpt-x" and then "openai:gpt-x".
  for (const std::string& key : {name, providerName + ":" + name}) {
    if (const auto found = keys_.find(key); found != keys_.end()) return &entries_[found->second];
  }
  for (const CatalogueEntry& entry : entries_) {
    if (entry.provider == providerName && asciiLower(lastPathSegment(entry.name)) == name) return &entry;
  }
  if (providerName != "anthropic") return nullptr;
  // hyphenateDigitDots is applied both to the requested name and to each entry's lower-cased last
  // segment before they are compared.
  const std::string hyphenated = hyphenateDigitDots(name);
  for (const CatalogueEntry& entry : entries_) {
    if (entry.provider == providerName &&
        hyphenateDigitDots(asciiLower(lastPathSegment(entry.name))) == hyphenated) {
      return &entry;
    }
  }
  return nullptr;
}

}  // namespace quillmark::engine
