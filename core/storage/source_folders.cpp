/*
 * Keeps the absolute folder a batch's documents were read from in a HandleStore, under a key made
 * of a fixed prefix and the batch id. Every entry point checks the id through checkBatchId before
 * building that key.
 */
#include "core/storage/source_folders.hpp"

#include "core/storage/folder_access.hpp"
#include "core/storage/layout.hpp"

namespace quillmark::storage {
namespace {

std::string sourceKey(const std::string& batchId) {
  checkBatchId(batchId);
  return kSourceDirectoryKeyPrefix + batchId;
}

}  // namespace

void rememberSourceFolder(HandleStore& handles, const std::string& batchId, const std::filesystem::path& folder) {
  // Stored absolute so a later lookup does not depend on the working directory at that time.
  handles.setFolder(sourceKey(batchId), std::filesystem::absolute(folder));
}

std::optional<std::filesystem::path> getSourceFolder(HandleStore& handles, const std::string& batchId,
                                                     bool checkPermission) {
  auto folder = handles.getFolder(sourceKey(batchId));
  if (!folder) return std::nullopt;
  // A remembered folder that can no longer be read is reported as absent, the same as one never
  // stored.
  if (checkPermission && !hasFolderPermission(*folder, FolderMode::Read)) return std::nullopt;
  return folder;
}

std::optional<std::filesystem::path> requestSourceFolderPermission(HandleStore& handles, const std::string& batchId) {
  return getSourceFolder(handles, batchId, true);
}

}  // namespace quillmark::storage
