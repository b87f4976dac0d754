#pragma once
// What the library operations act on: the working folder that holds the registry, the app
// database that holds the folder references and markers, and where messages for the user go.

#include "core/library/library_log.hpp"
#include "core/platform/app_database.hpp"

#include <filesystem>

namespace quillmark::library {

struct LibraryContext {
  std::filesystem::path workingFolder;
  platform::AppDatabase& database;
  LibraryLog log;
};

}  // namespace quillmark::library
