#pragma once
// How the application reaches a library folder and guards changes to it, shared by every window
// and by quillmark-cli through the app database and named locks.
//
// - The folder itself is remembered as a path in the app database's folder references under
//   "libraryFolder_{id}"; a removed library's path moves to "removedLibraryFolder_{id}", so
//   adding that folder again finds its old id. Permission is what the file system allows now.
// - "quillmark-library-{id}" is the named lock every change to a library's registry entry,
//   folder reference, clean-ups or discarded marker takes.
// - The discarded marker "qm-library-discarded:{id}" (value "1", in the app database's local
//   storage, so it survives restarts) is set while a library removed together with its
//   clean-ups must refuse clean-up writes.

#include "core/platform/app_database.hpp"
#include "core/platform/named_lock.hpp"
#include "core/storage/folder_access.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace quillmark::library {

inline constexpr const char* kLibraryFolderKeyPrefix = "libraryFolder_";
inline constexpr const char* kRemovedLibraryFolderKeyPrefix = "removedLibraryFolder_";
inline constexpr const char* kDiscardedKeyPrefix = "qm-library-discarded:";

// Every member is thread-safe and throws util::Error (Io) on a database failure.
class LibraryAccess {
public:
  explicit LibraryAccess(platform::AppDatabase& database) : database_(database) {}

  // The stored folder of the library, whatever its permission now.
  std::optional<std::filesystem::path> storedFolder(const std::string& id);
  // The stored folder when it grants `mode` now, else std::nullopt (never asks the user).
  std::optional<std::filesystem::path> grantedFolder(const std::string& id,
                                                     storage::FolderMode mode = storage::FolderMode::Read);
  void storeFolder(const std::string& id, const std::filesystem::path& folder);
  // Moves the reference to "removedLibraryFolder_{id}".
  void retireFolder(const std::string& id, const std::filesystem::path& folder);
  // The id of a removed library whose folder is `folder` (the same folder entry, however the
  // path is spelled), else std::nullopt.
  std::optional<std::string> removedIdOf(const std::filesystem::path& folder);
  void forgetRemoved(const std::string& id);

  bool isDiscarded(const std::string& id);
  void setDiscarded(const std::string& id);
  void clearDiscarded(const std::string& id);

private:
  platform::AppDatabase& database_;
};

// Holds "quillmark-library-{id}" until destroyed.
platform::NamedLockGuard lockLibrary(const std::string& id);

// Whether two paths are the same folder entry. Never throws: missing folders are not the same.
bool isSameFolder(const std::filesystem::path& a, const std::filesystem::path& b);

}  // namespace quillmark::library
