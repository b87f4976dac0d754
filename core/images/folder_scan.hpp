#pragma once
// Listing the accepted documents of a folder, optionally with its subfolders, in natural order.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quillmark::images {

struct ScannedFile {
  std::filesystem::path path;
  std::string name;          // file name, no folder part
  std::string relativePath;  // below the scanned folder, parts joined by "/"
  std::uintmax_t size = 0;
  std::int64_t lastModified = 0;  // ms since the epoch
};

struct FolderScan {
  std::vector<ScannedFile> files;     // sorted by name in natural order
  std::vector<std::string> warnings;  // entries and subfolders that could not be read
};

// Throws util::Error (Io) when the folder itself cannot be listed. Unreadable entries and
// subfolders are skipped with a warning; symbolic links to folders are not followed, so a
// link loop cannot trap a recursive scan.
FolderScan scanFolder(const std::filesystem::path& folder, bool recursive);

}  // namespace quillmark::images
