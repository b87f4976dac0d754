/*
 * Looks up catalogue entries by a model name as a provider reports it. The constructor keys each
 * entry by its lowercased name and, when the name has a '/', also by "provider:last segment".
 * findModel tries the exact keys first, then scans the provider's entries by their lowercased last
 * segment. For "anthropic" only, it finally compares names with dots between digits turned into
 * hyphens.
 */
#include "core/catalogue/model_index.hpp"

#include "core/util/text_helpers.hpp"

namespace quillmark::catalogue {

std::string lastPathSegment(std::string_view name) {
  const auto slash = name.rfind('/');
  return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

std::string hyphenateDigitDots(std::string text) {
  const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  // Only a dot with a digit on both sides changes: "model-3.5" becomes "model-3-5", while "v.2"
  // stays as it is.
  for (std::size_t i = 1; i + 1 < text.size(); ++i) {
    if (text[i] == '.' && isDigit(text[i - 1]) && isDigit(text[i + 1])) text[i] = '-';
  }
  return text;
}

ModelIndex::ModelIndex(std::vector<CatalogueEntry> entries) : entries_(std::move(entries)) {
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const std::string name = util::asciiLower(entries_[i].name);
    // emplace keeps the first entry when two names share a key, so the earlier entry wins.
    keys_.emplace(name, i);
    if (name.find('/') != std::string::npos) {
      keys_.emplace(entries_[i].provider + ":" + lastPathSegment(name), i);
    }
  }
}

const CatalogueEntry* ModelIndex::findModel(std::string_view model, std::string_view provider) const {
  const std::string name = util::asciiLower(std::string(model));
  const std::string providerName(provider);
  // Tried in order: the lowercased name, then "provider:name", which matches the second kind of
  // key built in the constructor.
  for (const std::string& key : {name, providerName + ":" + name}) {
    if (const auto found = keys_.find(key); found != keys_.end()) return &entries_[found->second];
  }
  for (const CatalogueEntry& entry : entries_) {
    // The scan finds entries whose last segment matches only after lowercasing, such as a
    // mixed-case name with no '/'.
    if (entry.provider == providerName && util::asciiLower(lastPathSegment(entry.name)) == name) return &entry;
  }
  if (providerName != "anthropic") return nullptr;
  const std::string hyphenated = hyphenateDigitDots(name);
  for (const CatalogueEntry& entry : entries_) {
    if (entry.provider == providerName &&
        hyphenateDigitDots(util::asciiLower(lastPathSegment(entry.name))) == hyphenated) {
      return &entry;
    }
  }
  return nullptr;
}

}  // namespace quillmark::catalogue
