#include "core/state/settings_store.hpp"

#include "core/platform/app_database.hpp"

namespace quillmark::state {

using platform::KeyValueTable;

SettingsStore::SettingsStore(platform::AppDatabase& database) : database_(database) {}

LoadedSettings SettingsStore::load(std::chrono::system_clock::time_point now) {
  const std::optional<std::string> text = database_.get(KeyValueTable::LocalStorage, kSettingsStorageKey);
  ParsedSettingsPart parsed = parseSettingsPart(text, now);
  LoadedSettings loaded{text, parsed.version, std::move(parsed.state)};
  if (parsed.present && parsed.version != kSettingsVersion) {
    loaded.text = settingsPartText(loaded.state);
    database_.set(KeyValueTable::LocalStorage, kSettingsStorageKey, *loaded.text);
  }
  return loaded;
}

std::pair<std::string, bool> SettingsStore::save(const nlohmann::ordered_json& state) {
  const std::string text = settingsPartText(state);
  if (database_.get(KeyValueTable::LocalStorage, kSettingsStorageKey) == text) return {text, false};
  database_.set(KeyValueTable::LocalStorage, kSettingsStorageKey, text);
  return {text, true};
}

nlohmann::ordered_json SettingsStore::settings(std::chrono::system_clock::time_point now) {
  return load(now).state["settings"];
}

void SettingsStore::saveSettings(const nlohmann::ordered_json& settings) {
  nlohmann::ordered_json state = load().state;
  state["settings"] = settings;
  save(state);
}

}  // namespace quillmark::state
