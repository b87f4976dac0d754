/*
 * Maps library ids to stored folder paths, retired folder paths and a discarded marker in the app
 * database, and provides the per-library named lock. Each method builds its own
 * storage::HandleStore over the shared database for that call. A live folder is kept under
 * kLibraryFolderKeyPrefix + id. retireFolder moves it under kRemovedLibraryFolderKeyPrefix, where
 * removedIdOf can find it again by folder identity. The discarded marker is a plain local-storage
 * key holding kMarkerValue.
 */
#include "core/library/library_access.hpp"

#include "core/storage/handle_store.hpp"

namespace quillmark::library {
namespace {

constexpr const char* kLockPrefix = "quillmark-library-";
constexpr const char* kMarkerValue = "1";

using platform::KeyValueTable;

}  // namespace

std::optional<std::filesystem::path> LibraryAccess::storedFolder(const std::string& id) {
  storage::HandleStore handles(database_);
  return handles.getFolder(kLibraryFolderKeyPrefix + id);
}

std::optional<std::filesystem::path> LibraryAccess::grantedFolder(const std::string& id, storage::FolderMode mode) {
  auto folder = storedFolder(id);
  // Permission is checked against the file system on every call; nothing is requested or
  // remembered.
  if (!folder || !storage::hasFolderPermission(*folder, mode)) return std::nullopt;
  return folder;
}

void LibraryAccess::storeFolder(const std::string& id, const std::filesystem::path& folder) {
  storage::HandleStore(database_).setFolder(kLibraryFolderKeyPrefix + id, folder);
}

void LibraryAccess::retireFolder(const std::string& id, const std::filesystem::path& folder) {
  storage::HandleStore handles(database_);
  // The removed entry is written before the live one is deleted, so a failure between the two
  // leaves the path under both keys rather than under neither.
  handles.setFolder(kRemovedLibraryFolderKeyPrefix + id, folder);
  handles.remove(kLibraryFolderKeyPrefix + id);
}

std::optional<std::string> LibraryAccess::removedIdOf(const std::filesystem::path& folder) {
  storage::HandleStore handles(database_);
  const std::string prefix = kRemovedLibraryFolderKeyPrefix;
  // Scans every removed entry in turn; the id is the key with the prefix cut off, e.g.
  // "removedLibraryFolder_abc" gives "abc". If several entries name the same folder, the first one
  // found wins.
  for (const std::string& key : handles.keys(prefix)) {
    const auto removed = handles.getFolder(key);
    if (removed && isSameFolder(*removed, folder)) return key.substr(prefix.size());
  }
  return std::nullopt;
}

void LibraryAccess::forgetRemoved(const std::string& id) {
  storage::HandleStore(database_).remove(kRemovedLibraryFolderKeyPrefix + id);
}

bool LibraryAccess::isDiscarded(const std::string& id) {
  // Only the exact value "1" counts; a missing key or any other value reads as not discarded.
  return database_.get(KeyValueTable::LocalStorage, kDiscardedKeyPrefix + id) == std::string(kMarkerValue);
}

void LibraryAccess::setDiscarded(const std::string& id) {
  database_.set(KeyValueTable::LocalStorage, kDiscardedKeyPrefix + id, kMarkerValue);
}

void LibraryAccess::clearDiscarded(const std::string& id) {
  database_.remove(KeyValueTable::LocalStorage, kDiscardedKeyPrefix + id);
}

platform::NamedLockGuard lockLibrary(const std::string& id) {
  // The lock name is the prefix plus the id, so every caller that locks the same id shares one
  // lock.
  return platform::NamedLocks::shared().acquire(kLockPrefix + id);
}

bool isSameFolder(const std::filesystem::path& a, const std::filesystem::path& b) {
  std::error_code error;
  const bool same = std::filesystem::equivalent(a, b, error);
  // When the comparison fails, for example for a missing path, the folders count as different
  // whatever `same` holds.
  return !error && same;
}

}  // namespace quillmark::library
