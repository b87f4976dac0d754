/*
 * Builds the paths of the library registry, of the per-library fallback folders in the working
 * folder and of the cache files inside a library root, all from named constants. Only the fallback
 * paths take an id, and they check it first so that an id cannot step outside the library folder.
 */
#include "core/library/library_paths.hpp"

#include "core/util/error.hpp"

#include <algorithm>

namespace quillmark::library {

void checkLibraryId(const std::string& id) {
  // Refuses an empty id, "." and "..", any slash or backslash, and any control character below
  // 0x20; "abc-1" passes while "../x" and "a/b" throw Invalid.
  const bool unsafe = id.empty() || id == "." || id == ".." ||
                      std::any_of(id.begin(), id.end(), [](char c) {
                        // The cast keeps bytes at 0x80 and above, such as UTF-8 sequences, from
                        // reading as negative and being refused.
                        return c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20;
                      });
  if (unsafe) throw util::Error(util::ErrorKind::Invalid, "Invalid library id \"" + id + "\"");
}

std::filesystem::path registryFile(const std::filesystem::path& workingFolder) {
  return workingFolder / kLibraryFolderName / kRegistryFileName;
}

std::filesystem::path fallbackFolder(const std::filesystem::path& workingFolder, const std::string& id) {
  checkLibraryId(id);
  return workingFolder / kLibraryFolderName / id;
}

std::filesystem::path cacheFolder(const std::filesystem::path& libraryRoot) { return libraryRoot / kCacheFolderName; }

std::filesystem::path documentCacheFile(const std::filesystem::path& libraryRoot, const std::string& docHash) {
  return cacheFolder(libraryRoot) / kDocumentCacheFolderName / (docHash + ".json");
}

std::filesystem::path fallbackDocumentFile(const std::filesystem::path& workingFolder, const std::string& id,
                                           const std::string& docHash) {
  // Goes through fallbackFolder, so the id is checked here as well.
  return fallbackFolder(workingFolder, id) / kDocumentCacheFolderName / (docHash + ".json");
}

std::filesystem::path indexFile(const std::filesystem::path& libraryRoot) {
  return cacheFolder(libraryRoot) / kIndexFolderName / kIndexFileName;
}

std::filesystem::path folderCountsFile(const std::filesystem::path& libraryRoot) {
  // Sits in the same index folder as indexFile's file.
  return cacheFolder(libraryRoot) / kIndexFolderName / kFolderCountsFileName;
}

}  // namespace quillmark::library
