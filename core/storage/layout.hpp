#pragma once
// Where things live inside a working folder. The names are fixed: other versions of the
// application and the user's own tools read the same layout.

#include <filesystem>
#include <string>

namespace quillmark::storage {

inline constexpr const char* kConfigFileName = "config.json";
inline constexpr const char* kBatchesFolderName = "batches";
inline constexpr const char* kManifestFileName = "manifest.json";
inline constexpr const char* kTranscriptionsFolderName = "transcriptions";
inline constexpr const char* kVersionsFolderName = "versions";
inline constexpr const char* kExportsFolderName = "exports";
inline constexpr const char* kRemoteFolderName = "remote";
inline constexpr const char* kJsonExtension = ".json";

// Batch and page ids become file names. One that is empty, "." or "..", or holds a path
// separator or a control character is refused with util::Error (Invalid), so no id read from
// a file, a command line or the page can reach outside its folder.
void checkBatchId(const std::string& batchId);
void checkPageId(const std::string& pageId);

std::filesystem::path batchesFolder(const std::filesystem::path& workingFolder);
// Checks the id first.
std::filesystem::path batchFolder(const std::filesystem::path& workingFolder, const std::string& batchId);
std::filesystem::path transcriptionFile(const std::filesystem::path& batchFolder, const std::string& pageId);
std::filesystem::path versionFile(const std::filesystem::path& batchFolder, const std::string& pageId,
                                  const std::string& versionId);

}  // namespace quillmark::storage
