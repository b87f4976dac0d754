/*
 * Works out the application's config, data and cache folders and its Downloads folder from HOME
 * and the XDG_* variables, anew on each call. The settings file and the database file are derived
 * from those folders.
 */
#include "core/platform/app_paths.hpp"

#include "core/build_config.hpp"

#include <cstdlib>
#include <fstream>
#include <string>

namespace quillmark::platform {
namespace {

namespace fs = std::filesystem;

fs::path homeFolder() {
  const char* home = std::getenv("HOME");
  // An unset or empty HOME falls back to the working directory.
  return home && *home ? fs::path(home) : fs::current_path();
}

// XDG_* variables must hold absolute paths; anything else is ignored, as the rules say.
fs::path xdgFolder(const char* variable, const fs::path& fallback) {
  const char* value = std::getenv(variable);
  if (value && *value && fs::path(value).is_absolute()) return fs::path(value);
  return fallback;
}

// The user's Downloads folder from user-dirs.dirs (XDG_DOWNLOAD_DIR="$HOME/Downloads").
fs::path downloadsFolder(const fs::path& home, const fs::path& configHome) {
  std::ifstream dirs(configHome / "user-dirs.dirs");
  const std::string key = "XDG_DOWNLOAD_DIR=";
  for (std::string line; std::getline(dirs, line);) {
    // Only lines that begin with the key count, and the first value that resolves wins.
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"') {
      value = value.substr(1, value.size() - 2);
    }
    // "$HOME/Downloads" leaves "/Downloads", whose relative_path is "Downloads", which gives
    // home/Downloads. A value that neither starts with $HOME nor is absolute is skipped.
    if (value.rfind("$HOME", 0) == 0) return home / fs::path(value.substr(5)).relative_path();
    if (fs::path(value).is_absolute()) return value;
  }
  // Also reached when user-dirs.dirs is missing, since the stream then yields no line.
  return home / "Downloads";
}

fs::path dataHomeOf(const fs::path& home) { return xdgFolder("XDG_DATA_HOME", home / ".local" / "share"); }

}  // namespace

AppPaths appPaths() {
  const fs::path home = homeFolder();
  const fs::path configHome = xdgFolder("XDG_CONFIG_HOME", home / ".config");
  const fs::path dataHome = dataHomeOf(home);
  const fs::path cacheHome = xdgFolder("XDG_CACHE_HOME", home / ".cache");
  return AppPaths{
      .configFolder = configHome / build::kAppId,
      .dataFolder = dataHome / build::kAppId,
      .cacheFolder = cacheHome / build::kAppId,
      .downloadsFolder = downloadsFolder(home, configHome),
  };
}

std::filesystem::path hostSettingsFile() { return appPaths().configFolder / "settings.json"; }

// Without appPaths(), which reads user-dirs.dirs: the database is looked up on every command.
std::filesystem::path appDatabaseFile() { return dataHomeOf(homeFolder()) / build::kAppId / "quillmark.db"; }

}  // namespace quillmark::platform
