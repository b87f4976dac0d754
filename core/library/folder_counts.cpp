/*
 * Keeps per-folder PDF counts and stores them as a JSON file in the library's index folder.
 * addFile adds one to the root key "" and to every folder prefix of the path. Reading and writing
 * go through the shared cache JSON helpers, so a missing, unreadable or malformed file reads as
 * std::nullopt.
 */
#include "core/library/folder_counts.hpp"

#include "core/library/library_json.hpp"
#include "core/library/library_paths.hpp"
#include "core/platform/json_file.hpp"
#include "core/util/error.hpp"

namespace quillmark::library {

void FolderCounts::addFile(const std::string& relativePath) {
  ++counts[""];
  // Example: "1890/June/a.pdf" adds one to "", "1890" and "1890/June"; the file name itself is
  // never a key. A path with no slash counts only for "".
  for (auto slash = relativePath.find('/'); slash != std::string::npos; slash = relativePath.find('/', slash + 1)) {
    ++counts[relativePath.substr(0, slash)];
  }
}

std::optional<FolderCounts> readFolderCounts(const std::filesystem::path& libraryRoot) {
  return readCacheRecord(folderCountsFile(libraryRoot), [](const nlohmann::ordered_json& json) -> std::optional<FolderCounts> {
    FolderCounts counts;
    counts.counts = json.at("counts").get<std::map<std::string, std::int64_t>>();
    // A record without builtAt reads with an empty string.
    counts.builtAt = json.value("builtAt", "");
    // Files without the flag come from versions that did not mark partial builds; they are
    // taken as complete, as those versions took them.
    counts.complete = json.value("complete", true);
    return counts;
  });
}

void writeFolderCounts(const std::filesystem::path& libraryRoot, const FolderCounts& counts) {
  nlohmann::ordered_json counted = nlohmann::ordered_json::object();
  // Copied key by key into an ordered object; std::map iterates in key order, so folders are
  // written sorted by name.
  for (const auto& [folder, count] : counts.counts) counted[folder] = count;
  writeCacheJson(folderCountsFile(libraryRoot), {{"counts", counted}, {"builtAt", counts.builtAt}, {"complete", counts.complete}});
}

}  // namespace quillmark::library
