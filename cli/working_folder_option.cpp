/*
 * Chooses the working folder a verb acts on. A --working-folder value is made absolute and must be
 * readable; without one, the folder restored from the handle store is used. If there is neither,
 * it throws an Invalid error that tells the user how to set a folder.
 */
#include "cli/working_folder_option.hpp"

#include "core/storage/folder_access.hpp"
#include "core/storage/working_folder.hpp"
#include "core/util/error.hpp"

namespace quillmark::cli {

std::filesystem::path resolveWorkingFolder(const CommonOptions& options) {
  if (options.workingFolder) {
    const std::filesystem::path folder = std::filesystem::absolute(*options.workingFolder);
    if (!storage::hasFolderPermission(folder, storage::FolderMode::Read)) {
      // The message quotes the folder as it was typed, not the absolute path.
      throw util::Error(util::ErrorKind::Invalid, "Folder not found: " + *options.workingFolder);
    }
    return folder;
  }
  storage::HandleStore handles(platform::AppDatabase::shared());
  if (auto folder = storage::restoreWorkingFolder(handles)) return *folder;
  throw util::Error(util::ErrorKind::Invalid,
                    "No working folder is set; run 'quillmark-cli folder set DIR' or pass --working-folder DIR");
}

}  // namespace quillmark::cli
