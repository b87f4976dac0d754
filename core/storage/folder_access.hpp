#pragma once
// Folders the user picked are plain paths here; "permission" is what the file system allows
// right now. A folder that has gone away answers like a refused permission.

#include <filesystem>

namespace quillmark::storage {

enum class FolderMode { Read, ReadWrite };

// Never throws. Read: the folder exists and its entries can be listed. ReadWrite: also a
// file can be created in it (probed with a temporary file that is removed again).
bool hasFolderPermission(const std::filesystem::path& folder, FolderMode mode);

}  // namespace quillmark::storage
