#pragma once
// The folder a batch's documents came from, remembered so a resume or a re-run can read them
// again. Stored under "sourceDirectory_{batch id}".

#include "core/storage/handle_store.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace quillmark::storage {

void rememberSourceFolder(HandleStore& handles, const std::string& batchId, const std::filesystem::path& folder);

// The remembered folder; with `checkPermission`, only while it can still be read.
std::optional<std::filesystem::path> getSourceFolder(HandleStore& handles, const std::string& batchId,
                                                     bool checkPermission = true);

// There is no prompt to grant access on this platform: the folder is returned when it can be read.
std::optional<std::filesystem::path> requestSourceFolderPermission(HandleStore& handles, const std::string& batchId);

}  // namespace quillmark::storage
