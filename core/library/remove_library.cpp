/*
 * Removes one library. It checks the id in the registry and clears the options when the folder
 * cannot be written. It stops the library's runs and session caches, then, under the library lock,
 * deletes the chosen cache parts inside the library and in the working folder's fallback folder
 * before erasing the registry entry. A discarded marker set for clean-up deletion is rolled back
 * if any of those steps throws, and the folder reference is retired only after all of them
 * succeed.
 */
#include "core/library/remove_library.hpp"

#include "core/library/folder_removal.hpp"
#include "core/library/library_access.hpp"
#include "core/library/library_paths.hpp"
#include "core/library/library_runs.hpp"
#include "core/library/registry.hpp"
#include "core/library/cleanup_listings.hpp"
#include "core/util/error.hpp"

#include <vector>

namespace quillmark::library {
namespace {

namespace fs = std::filesystem;

// The parts of a cache folder (QUILLMARK_CACHE or library/{id}) the options delete; the whole
// folder when both are asked for.
std::vector<fs::path> partsToDelete(const fs::path& folder, RemoveOptions options) {
  // With both options the whole folder goes, so it returns just {folder}; with neither, the list
  // is empty and nothing is deleted.
  if (options.deleteSearchCache && options.deleteCleanups) return {folder};
  std::vector<fs::path> parts;
  if (options.deleteSearchCache) {
    parts.push_back(folder / kDocumentCacheFolderName);
    parts.push_back(folder / kIndexFolderName);
  }
  if (options.deleteCleanups) parts.push_back(folder / kCleanupsFolderName);
  return parts;
}

void deleteLibraryCache(const fs::path& root, const std::string& id, RemoveOptions options) {
  try {
    // Errors are rewrapped as Io with the id and propagate, so a failure here aborts the removal
    // and leaves the library registered.
    for (const auto& part : partsToDelete(cacheFolder(root), options)) removeFolderPatiently(part);
  } catch (const util::Error& error) {
    throw util::Error(util::ErrorKind::Io, "Could not delete library cache for " + id + ": " + error.what());
  }
}

void deleteFallbackCache(const LibraryContext& context, const std::string& id, RemoveOptions options) {
  // Each fallback part that fails only logs a warning and the loop moves on, so a stuck
  // working-folder copy does not keep the library in the list.
  for (const auto& part : partsToDelete(fallbackFolder(context.workingFolder, id), options)) {
    try {
      removeFolderOnce(part);
    } catch (const util::Error& error) {
      tell(context.log, processing::warning("Could not delete legacy cache subdir for " + id + ": " + error.what()));
    }
  }
}

}  // namespace

void removeLibrary(const LibraryContext& context, const std::string& id, RemoveOptions options) {
  const auto library = findLibrary(readRegistry(context.workingFolder), id);
  if (!library) throw util::Error(util::ErrorKind::Invalid, "No library \"" + id + "\"");
  LibraryAccess access(context.database);
  const auto root = access.storedFolder(id);
  const bool deleting = options.deleteSearchCache || options.deleteCleanups;
  // Without a stored folder or read-write permission, the options are cleared. The rest then runs
  // as a plain removal: no part is deleted anywhere, including the fallback folder, and no marker
  // is set.
  if (deleting && !(root && storage::hasFolderPermission(*root, storage::FolderMode::ReadWrite))) {
    tell(context.log, processing::warning("Permission to delete from \"" + library->name +
                                          "\" was not granted; the library was removed from the list but its "
                                          "QUILLMARK_CACHE folder is unchanged."));
    options = {};
  }
  // Runs are stopped and session caches dropped before the lock is taken and anything is deleted,
  // so nothing is still using the parts about to go.
  LibraryRuns::shared().abort(id);
  dropSessionCaches(id);
  {
    const auto lock = lockLibrary(id);
    // The marker is set, and later cleared, only when this call set it; a library already marked
    // discarded keeps its mark if removal fails.
    const bool markerSetHere = options.deleteCleanups && !access.isDiscarded(id);
    if (markerSetHere) access.setDiscarded(id);
    try {
      if (root) deleteLibraryCache(*root, id, options);
      deleteFallbackCache(context, id, options);
      changeRegistry(context.workingFolder, [&](std::vector<LibraryFolder>& folders) {
        // erase_if returns how many entries matched, so an id already gone from the list causes no
        // write.
        return std::erase_if(folders, [&](const LibraryFolder& folder) { return folder.id == id; }) > 0;
      });
    } catch (...) {
      if (markerSetHere) access.clearDiscarded(id);
      throw;
    }
    // Retiring happens still under the lock and only after the registry no longer lists the id.
    if (root) access.retireFolder(id, *root);
  }
  tell(context.log, processing::success("Removed library \"" + library->name + "\""));
}

}  // namespace quillmark::library
