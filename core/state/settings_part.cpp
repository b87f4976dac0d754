/*
 * Converts between the stored settings text and the normalised settings part. parseSettingsPart
 * parses leniently and hands the `state` object to settingsPartFromState. That function copies
 * only the four part fields over the defaults and normalises `settings`. settingsPartText goes the
 * other way: it picks the same fields, blanks API keys and writes the current version.
 */
#include "core/state/settings_part.hpp"

#include "core/state/api_keys.hpp"
#include "core/state/settings_defaults.hpp"
#include "core/state/settings_normalise.hpp"

namespace quillmark::state {
namespace {

using Json = nlohmann::ordered_json;

// A missing or non-numeric version reads as 0, so a text without one always differs from
// kSettingsVersion.
int storedVersion(const Json& stored) {
  const auto version = stored.find("version");
  if (version == stored.end() || !version->is_number()) return 0;
  return version->get<int>();
}

}  // namespace

const std::vector<std::string>& settingsPartFields() {
  static const std::vector<std::string> fields = {"settings", "workingDirectoryName",
                                                  "lastLibrarySearchScope", "librarySearchSort"};
  return fields;
}

Json settingsPartFromState(const Json& state, std::chrono::system_clock::time_point now) {
  Json part = defaultSettingsPart();
  if (state.is_object()) {
    for (const std::string& field : settingsPartFields()) {
      if (state.contains(field)) part[field] = state[field];
    }
  }
  part["settings"] = normaliseSettings(part["settings"], now);
  return part;
}

ParsedSettingsPart parseSettingsPart(const std::optional<std::string>& text,
                                     std::chrono::system_clock::time_point now) {
  // Starts from the defaults so that every early return still hands back a full, normalised part
  // with present false.
  ParsedSettingsPart parsed{settingsPartFromState(Json::object(), now), 0, false};
  if (!text) return parsed;
  // Non-throwing parse: bad JSON yields a discarded value instead of an exception.
  const Json stored = Json::parse(*text, nullptr, false);
  if (stored.is_discarded() || !stored.is_object()) return parsed;
  parsed.present = true;
  parsed.version = storedVersion(stored);
  // A missing `state` counts as an empty object, so the result is the defaults while present stays
  // true.
  parsed.state = settingsPartFromState(stored.value("state", Json::object()), now);
  return parsed;
}

std::string settingsPartText(const Json& state) {
  Json picked = Json::object();
  for (const std::string& field : settingsPartFields()) {
    if (state.is_object() && state.contains(field)) picked[field] = state[field];
  }
  if (picked.contains("settings")) blankApiKeys(picked["settings"]);
  const Json text = {{"state", picked}, {"version", kSettingsVersion}};
  // Compact output. Invalid UTF-8 in strings is replaced rather than thrown on.
  return text.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace quillmark::state
