/*
 * Makes a chosen folder the working folder, brings it back on a later start, or forgets it, with
 * the remembered path kept in the HandleStore under kWorkingDirectoryKey. selectWorkingFolder
 * checks the folder before it writes anything, then creates the batches folder, updates
 * config.json and only then remembers the path. restoreWorkingFolder checks the remembered path
 * again each time, because permission can be lost between runs.
 */
#include "core/storage/working_folder.hpp"

#include "core/platform/json_file.hpp"
#include "core/storage/folder_access.hpp"
#include "core/storage/iso_time.hpp"
#include "core/storage/layout.hpp"
#include "core/util/error.hpp"
#include "core/util/log.hpp"

namespace quillmark::storage {
namespace {

// Reads config.json and keeps every key it holds, then fills in `version` only when it is absent
// and always refreshes `lastOpened`. A missing file, or one that is not a JSON object, starts from
// an empty object. Any failure from writeJsonFile reaches the caller of selectWorkingFolder.
void writeConfig(const std::filesystem::path& folder) {
  const auto file = folder / kConfigFileName;
  nlohmann::ordered_json config = nlohmann::ordered_json::object();
  try {
    if (auto existing = platform::readJsonFile(file); existing && existing->is_object()) config = *existing;
  } catch (const util::Error& error) {
    // A damaged config.json holds nothing but these two keys, so it is rewritten.
    util::logError(std::string("Error reading ") + kConfigFileName + ": " + error.what());
  }
  // An existing version is kept as it is, even when it differs from kWorkingFolderVersion.
  if (!config.contains("version")) config["version"] = kWorkingFolderVersion;
  config["lastOpened"] = nowIso();
  platform::writeJsonFile(file, config);
}

}  // namespace

std::filesystem::path selectWorkingFolder(HandleStore& handles, const std::filesystem::path& folder) {
  std::error_code error;
  // The error_code form lets a path that cannot be resolved end in the Invalid error below rather
  // than a filesystem exception, and the canonical form is what gets remembered.
  const auto absolute = std::filesystem::weakly_canonical(std::filesystem::absolute(folder), error);
  if (error || !std::filesystem::is_directory(absolute)) {
    throw util::Error(util::ErrorKind::Invalid, "Folder not found: " + folder.string());
  }
  if (!hasFolderPermission(absolute, FolderMode::ReadWrite)) {
    throw util::Error(util::ErrorKind::Invalid, "Permission to write to " + absolute.string() + " was refused");
  }
  // Succeeds when the folder already exists, so selecting the same folder again is harmless.
  std::filesystem::create_directories(batchesFolder(absolute), error);
  if (error) {
    throw util::Error(util::ErrorKind::Io, "Could not create " + batchesFolder(absolute).string() + ": " +
                                               error.message());
  }
  writeConfig(absolute);
  // The path is remembered last, so a failed check or write leaves the previous working folder in
  // place.
  handles.setFolder(kWorkingDirectoryKey, absolute);
  return absolute;
}

std::optional<std::filesystem::path> restoreWorkingFolder(HandleStore& handles) {
  try {
    const auto folder = handles.getFolder(kWorkingDirectoryKey);
    if (!folder) return std::nullopt;
    if (hasFolderPermission(*folder, FolderMode::ReadWrite)) return folder;
    // The folder can no longer be read and written, so it is forgotten and the caller gets
    // nullopt.
    handles.remove(kWorkingDirectoryKey);
  } catch (const util::Error& error) {
    util::logError(std::string("Error restoring the working folder: ") + error.what());
  }
  return std::nullopt;
}

void disconnectWorkingFolder(HandleStore& handles) { handles.remove(kWorkingDirectoryKey); }

}  // namespace quillmark::storage
