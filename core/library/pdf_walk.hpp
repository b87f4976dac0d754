#pragma once
// The walks over a library's PDFs. Both visit entries in the order the file system gives them,
// skip every name that begins with a dot, the library's own QUILLMARK_CACHE folder and the
// "*.bak.pdf" backups write-back leaves beside a PDF, treat two names that differ only in case
// or Unicode normalisation as one (the first wins, separately for files and folders), and go
// depth first into every subfolder. They stream: nothing but the current folder's names is
// held, so memory stays flat however many PDFs a library holds.
//
// Folder links are not followed (a link back up the tree would never end); linked files are.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

namespace quillmark::library {

inline constexpr std::int64_t kWalkProgressEvery = 1024;
inline constexpr std::int64_t kStatsWalkProgressEvery = 512;

struct WalkedPdf {
  std::string name;
  std::string relativePath;  // from the library root, slash-separated
  std::filesystem::path path;
};

struct WalkedPdfStats : WalkedPdf {
  std::int64_t size = 0;
  std::int64_t lastModified = 0;  // ms since the epoch
};

struct WalkCallbacks {
  // Called with the number of PDFs so far every `kWalkProgressEvery` (plain walk) or
  // `kStatsWalkProgressEvery` (walk with stats) PDFs and once at the end.
  std::function<void(std::int64_t found)> progress;
  // A subfolder or file that could not be opened, which is skipped.
  std::function<void(const std::string& message)> warning;
};

// Every PDF below `root` (or below `startSubpath` inside it, whose relative paths then begin
// with it; nothing when it is missing). `visit` runs on the calling thread. Throws
// util::CancelledError when `stop` fires; exceptions from `visit` pass through.
// Returns how many PDFs were visited.
std::int64_t walkPdfs(const std::filesystem::path& root, const std::function<void(const WalkedPdf&)>& visit,
                      const WalkCallbacks& callbacks = {}, std::stop_token stop = {},
                      const std::string& startSubpath = {});

// As walkPdfs, with each file's size and modification time; a file whose status cannot be read
// is skipped with a warning.
std::int64_t walkPdfsWithStats(const std::filesystem::path& root,
                               const std::function<void(const WalkedPdfStats&)>& visit,
                               const WalkCallbacks& callbacks = {}, std::stop_token stop = {});

// Names of the folder's direct subfolders that do not begin with a dot, in file-system order.
std::vector<std::string> listSubfolders(const std::filesystem::path& folder);

// Whether a file name is one the walks count as a library PDF.
bool isLibraryPdfName(const std::string& name);

// Modification time of a file in ms since the epoch.
std::int64_t modificationTimeMs(std::filesystem::file_time_type time);

}  // namespace quillmark::library
