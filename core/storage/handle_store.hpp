#pragma once
// The remembered folders: the working folder and each batch's source folder, kept as paths in
// the app database's FolderHandles table, shared by every window and by quillmark-cli.

#include "core/platform/app_database.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quillmark::storage {

inline constexpr const char* kWorkingDirectoryKey = "workingDirectory";
inline constexpr const char* kSourceDirectoryKeyPrefix = "sourceDirectory_";

// Borrows the database; all members are thread-safe and throw util::Error (Io) on a
// database failure.
class HandleStore {
public:
  explicit HandleStore(platform::AppDatabase& database) : database_(database) {}

  std::optional<std::filesystem::path> getFolder(const std::string& key);
  void setFolder(const std::string& key, const std::filesystem::path& folder);
  void remove(const std::string& key);
  // Keys that start with `prefix`, in byte order.
  std::vector<std::string> keys(const std::string& prefix);

private:
  platform::AppDatabase& database_;
};

}  // namespace quillmark::storage
