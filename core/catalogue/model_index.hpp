#pragma once
// Finding a catalogue entry by the name a request or a setting uses, which is not always the
// catalogue's spelling: OpenRouter names without their "{maker}/", any letter case, and
// Anthropic names with hyphens where the catalogue has dots ("claude-sonnet-4-5").

#include "core/catalogue/catalogue_entry.hpp"

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace quillmark::catalogue {

class ModelIndex {
public:
  // Keys: each entry's lower-cased name, and for names with a "/" also
  // "{provider}:{lower-cased last path segment}"; the first entry to claim a key keeps it.
  explicit ModelIndex(std::vector<CatalogueEntry> entries);

  // Looks `name` up, lower-cased: as a key; as "{provider}:{name}"; as the name (last path
  // segment) of any entry of `provider`, ignoring case; for "anthropic" also with every dot
  // between two digits read as a hyphen on both sides. The result is borrowed from this
  // index; nullptr when nothing matches. Never throws; safe to call from several threads.
  const CatalogueEntry* findModel(std::string_view name, std::string_view provider) const;

  const std::vector<CatalogueEntry>& entries() const { return entries_; }

private:
  std::vector<CatalogueEntry> entries_;
  std::unordered_map<std::string, std::size_t> keys_;
};

// The part after the last "/" ("google/gemini-3.5-flash-lite" -> "gemini-3.5-flash-lite").
std::string lastPathSegment(std::string_view name);

// Every "." between two digits becomes "-": "claude-sonnet-4.5" -> "claude-sonnet-4-5".
std::string hyphenateDigitDots(std::string text);

}  // namespace quillmark::catalogue
