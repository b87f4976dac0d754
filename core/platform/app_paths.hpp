#pragma once
// Where the application keeps its own files. On Linux these follow the XDG base-directory
// rules; the folders are named after the application identifier.

#include <filesystem>

namespace quillmark::platform {

struct AppPaths {
  std::filesystem::path configFolder;     // host settings file
  std::filesystem::path dataFolder;       // app database (folder references, queues, sessions)
  std::filesystem::path cacheFolder;      // temporary page images of running batches
  std::filesystem::path downloadsFolder;  // default save folder when none is set
};

// Reads the environment on every call, so tests can point HOME and XDG_* elsewhere.
// Creates nothing; callers create a folder when they first write into it.
AppPaths appPaths();

std::filesystem::path hostSettingsFile();
std::filesystem::path appDatabaseFile();

}  // namespace quillmark::platform
