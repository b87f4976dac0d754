#pragma once
// The host's own settings file, "settings.json" in the app's config folder: `saveFolder`,
// `pageZoom` and `theme`. One in-memory document guarded by a lock; every change is written
// out at once, and keys the host does not know are kept as they are. Thread-safe.

#include <nlohmann/json.hpp>

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>

namespace quillmark::host {

class HostSettings {
public:
  // Reads the file; a missing, unreadable or unparsable file gives the defaults, unreported.
  explicit HostSettings(std::filesystem::path file);

  // The stored save folder when it names an existing directory.
  std::optional<std::filesystem::path> saveFolder() const;
  // The stored zoom when it is a number from 0.5 to 2.0, else 1.0.
  double zoom() const;
  // The stored theme when it is "system", "light" or "dark", else "system".
  std::string theme() const;

  void setSaveFolder(const std::filesystem::path& folder);
  void clearSaveFolder();
  // Applies a zoom action and returns the zoom now current, or nullopt for an unknown action.
  std::optional<double> applyZoomAction(const std::string& action);
  // Stores the theme when it is one of the three values; returns whether it did.
  bool rememberTheme(const std::string& theme);

private:
  // Caller holds mutex_. A failed write is not reported: the change stays in memory.
  void writeLocked();

  std::filesystem::path file_;
  mutable std::mutex mutex_;
  nlohmann::ordered_json document_;
};

bool isKnownTheme(const std::string& theme);

}  // namespace quillmark::host
