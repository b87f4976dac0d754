#pragma once
// PDF counts per subfolder, `QUILLMARK_CACHE/index/folder-counts.json`:
// {"counts": {"": all, "1890": n, "1890/June": m, ...}, "builtAt": ISO time, "complete": bool}.
// A folder's count covers every PDF anywhere below it. `complete` is false while a build runs
// (checkpoints) and after one was cancelled or stopped: the index then covers only part of
// the library, and whoever reads it must not take it for the whole.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace quillmark::library {

struct FolderCounts {
  std::map<std::string, std::int64_t> counts;
  std::string builtAt;
  bool complete = false;

  // Counts one PDF for the whole library and for every folder above it.
  void addFile(const std::string& relativePath);
};

// std::nullopt when there is no file or it cannot be read (counts are only a convenience).
std::optional<FolderCounts> readFolderCounts(const std::filesystem::path& libraryRoot);
// Creates the index folder and replaces the file atomically. Throws util::Error (Io).
void writeFolderCounts(const std::filesystem::path& libraryRoot, const FolderCounts& counts);

}  // namespace quillmark::library
