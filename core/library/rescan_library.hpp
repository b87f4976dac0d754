#pragma once
// Counting a library's PDFs: after adding it, and on "Scan" (Rescan). A rescan also takes the
// PDFs that are gone out of the index, so they stop producing hits before the next build.

#include "core/library/library_context.hpp"
#include "core/library/library_folder.hpp"
#include "core/library/library_progress.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stop_token>

namespace quillmark::library {

enum class CountReason { Added, Rescan };

struct CountOutcome {
  std::int64_t count = 0;
  bool cancelled = false;
};

// Counts with the plain walk (progress phase "enumerating"), stores `fileCount` and logs
// ""{name}" contains {N} PDFs." (Added) or "Rescanned "{name}": {N} PDFs" (Rescan); a rescan
// also drops index entries of PDFs no longer there. On cancellation logs "Cancelled rescan of
// "{name}"." for a rescan and stores nothing. Throws util::Error when the count fails; a
// failed store after adding is logged as "Could not save count for "{name}": {reason}".
CountOutcome countLibrary(const LibraryContext& context, const LibraryFolder& library,
                          const std::filesystem::path& root, CountReason reason,
                          const std::function<void(const LibraryProgress&)>& progress, std::stop_token stop);

}  // namespace quillmark::library
