#pragma once
// The source folder of a new batch: where its documents came from, remembered so that a resume
// or an export with page images finds them again.

#include "core/images/queue_file.hpp"

#include <filesystem>
#include <optional>
#include <vector>

namespace quillmark::frontend {

// A folder added whole is the source folder; documents picked one by one give theirs when they
// all share one. nullopt when the folders and the documents' folders are not all one folder,
// or nothing was added.
std::optional<std::filesystem::path> sourceFolderOf(const std::vector<std::filesystem::path>& foldersAdded,
                                                    const std::vector<images::QueueFile>& documentsAdded);

}  // namespace quillmark::frontend
