#pragma once
// The settings record with every default: the per-provider records with their models, the
// prompts, exports and the rest. Records are JSON objects whose key order is the order in
// which the interface has always written them.

#include <nlohmann/json.hpp>

#include <string>

namespace quillmark::state {

// The provider's default record (API key "", base URL only for `local`). Null for an unknown id.
nlohmann::ordered_json defaultProviderSettings(const std::string& provider);

// The whole default settings record.
nlohmann::ordered_json defaultSettings();

// The defaults of the persisted settings part: `settings`, `workingDirectoryName`,
// `lastLibrarySearchScope`, `librarySearchSort`.
nlohmann::ordered_json defaultSettingsPart();

}  // namespace quillmark::state
