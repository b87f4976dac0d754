/*
 * Maps folder keys to paths, kept as strings in the app database's FolderHandles table.
 */
#include "core/storage/handle_store.hpp"

namespace quillmark::storage {

using platform::KeyValueTable;

std::optional<std::filesystem::path> HandleStore::getFolder(const std::string& key) {
  const auto value = database_.get(KeyValueTable::FolderHandles, key);
  // An empty stored string reads the same as a missing key.
  if (!value || value->empty()) return std::nullopt;
  return std::filesystem::path(*value);
}

void HandleStore::setFolder(const std::string& key, const std::filesystem::path& folder) {
  database_.set(KeyValueTable::FolderHandles, key, folder.string());
}

void HandleStore::remove(const std::string& key) { database_.remove(KeyValueTable::FolderHandles, key); }

// With kSourceDirectoryKeyPrefix this lists the source-folder key of every batch.
std::vector<std::string> HandleStore::keys(const std::string& prefix) {
  return database_.keys(KeyValueTable::FolderHandles, prefix);
}

}  // namespace quillmark::storage
