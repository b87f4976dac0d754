#pragma once
// Where a library's files live: the registry and fallback copies in the working folder's
// `library/`, and the cache folder inside the library folder itself. The names are fixed: the
// cache travels with the drive and other versions of the application read the same layout.

#include <filesystem>
#include <string>

namespace quillmark::library {

inline constexpr const char* kLibraryFolderName = "library";
inline constexpr const char* kRegistryFileName = "folders.json";
inline constexpr const char* kCacheFolderName = "QUILLMARK_CACHE";
inline constexpr const char* kDocumentCacheFolderName = "cache";
inline constexpr const char* kIndexFolderName = "index";
inline constexpr const char* kCleanupsFolderName = "cleanups";
inline constexpr const char* kIndexFileName = "meta.json";
inline constexpr const char* kFolderCountsFileName = "folder-counts.json";

// Library ids become folder names under `library/`. One that is empty, "." or "..", or holds a
// path separator or a control character is refused with util::Error (Invalid).
void checkLibraryId(const std::string& id);

std::filesystem::path registryFile(const std::filesystem::path& workingFolder);
// `library/{id}` in the working folder: the fallback copies of one library. Checks the id.
std::filesystem::path fallbackFolder(const std::filesystem::path& workingFolder, const std::string& id);

std::filesystem::path cacheFolder(const std::filesystem::path& libraryRoot);
std::filesystem::path documentCacheFile(const std::filesystem::path& libraryRoot, const std::string& docHash);
std::filesystem::path fallbackDocumentFile(const std::filesystem::path& workingFolder, const std::string& id,
                                           const std::string& docHash);
std::filesystem::path indexFile(const std::filesystem::path& libraryRoot);
std::filesystem::path folderCountsFile(const std::filesystem::path& libraryRoot);

}  // namespace quillmark::library
