/*
 * Finds the single folder shared by the added folders and the added documents' parent folders.
 * Each is compared after its trailing separator is normalised away.
 */
#include "core/frontend/source_folder.hpp"

#include <set>

namespace quillmark::frontend {
namespace {

// "/scans/" and "/scans" are one folder.
std::filesystem::path folderKey(const std::filesystem::path& folder) {
  return (folder.lexically_normal() / "").parent_path();
}

}  // namespace

std::optional<std::filesystem::path> sourceFolderOf(const std::vector<std::filesystem::path>& foldersAdded,
                                                    const std::vector<images::QueueFile>& documentsAdded) {
  std::set<std::filesystem::path> folders;
  for (const auto& folder : foldersAdded) folders.insert(folderKey(folder));
  for (const auto& document : documentsAdded) folders.insert(folderKey(document.path.parent_path()));
  // Nothing added or two distinct folders both give nullopt; duplicate folders collapse in the
  // set.
  if (folders.size() != 1) return std::nullopt;
  return *folders.begin();
}

}  // namespace quillmark::frontend
