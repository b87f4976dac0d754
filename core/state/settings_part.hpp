#pragma once
// The persisted settings part: the text {"state": {settings, workingDirectoryName,
// lastLibrarySearchScope, librarySearchSort}, "version": 2} that every window shares and
// quillmark-cli reads. Keys never reach this text.

#include <nlohmann/json.hpp>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace quillmark::state {

inline constexpr const char* kSettingsStorageKey = "quillmark-storage";
inline constexpr int kSettingsVersion = 2;

// The fields of the settings part, in their stored order.
const std::vector<std::string>& settingsPartFields();

// A stored text taken apart. `state` is the settings part merged over the defaults and
// normalised; `version` is the stored one (0 when absent); `present` is false when the text is
// missing or not a JSON object (then `state` holds the defaults).
struct ParsedSettingsPart {
  nlohmann::ordered_json state;
  int version = 0;
  bool present = false;
};

ParsedSettingsPart parseSettingsPart(const std::optional<std::string>& text,
                                     std::chrono::system_clock::time_point now);

// The settings-part fields of `state` merged over the defaults (fields of other groups are
// left out) and normalised.
nlohmann::ordered_json settingsPartFromState(const nlohmann::ordered_json& state,
                                             std::chrono::system_clock::time_point now);

// The stored text of a settings part, every API key blanked.
std::string settingsPartText(const nlohmann::ordered_json& state);

}  // namespace quillmark::state
