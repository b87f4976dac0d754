#pragma once
// The settings part in the app database's LocalStorage table under "quillmark-storage",
// shared by every window of the desktop app and by quillmark-cli.

#include "core/state/settings_part.hpp"

#include <chrono>
#include <functional>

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

  // A window's save: of the settings part it last loaded or wrote (`base`) and the one it holds
  // now (`state`), only the fields it changed are written over the stored part, so a change
  // that another window or quillmark-cli made in between stays. One locked read-modify-write.
  // Returns the stored text and whether it was written. Throws util::Error (Io).
  std::pair<std::string, bool> saveChanges(const nlohmann::ordered_json& base, const nlohmann::ordered_json& state);

  // The normalised settings record alone.
  nlohmann::ordered_json settings(std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

  // Reads the settings record, passes it to `change` and stores what comes back, as one locked
  // read-modify-write: two processes changing settings at once both keep their change. What
  // `change` throws passes through with nothing written. Returns the stored record.
  using SettingsChange = std::function<nlohmann::ordered_json(const nlohmann::ordered_json& settings)>;
  nlohmann::ordered_json changeSettings(const SettingsChange& change);

  // Replaces the settings record, keeping the other fields of the part (one changeSettings).
  void saveSettings(const nlohmann::ordered_json& settings);

private:
  platform::AppDatabase& database_;
};

}  // namespace quillmark::state
