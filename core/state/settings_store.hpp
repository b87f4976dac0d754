#pragma once
// The settings part in the app database's LocalStorage table under "quillmark-storage",
// shared by every window of the desktop app and by quillmark-cli.

#include "core/state/settings_part.hpp"

#include <chrono>

namespace quillmark::platform {
class AppDatabase;
}

namespace quillmark::state {

struct LoadedSettings {
  std::optional<std::string> text;  // the stored text as it is after loading (null when none)
  int version = 0;                  // the stored text's version before any migration
  nlohmann::ordered_json state;     // the settings part, merged over defaults and normalised
};

class SettingsStore {
public:
  // The store keeps a reference; the database must outlive it.
  explicit SettingsStore(platform::AppDatabase& database);

  // Reads the stored part. A text of another version than 2 is migrated and written back at
  // once. Throws util::Error (Io) when the database fails.
  LoadedSettings load(std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

  // Writes the settings-part fields of `state` (keys blanked) unless the stored text is already
  // the same. Returns the text and whether it was written. Throws util::Error (Io).
  std::pair<std::string, bool> save(const nlohmann::ordered_json& state);

  // The normalised settings record alone.
  nlohmann::ordered_json settings(std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

  // Replaces the settings record, keeping the other fields of the part.
  void saveSettings(const nlohmann::ordered_json& settings);

private:
  platform::AppDatabase& database_;
};

}  // namespace quillmark::state
