#pragma once
// "Build search cache": counts a library's PDFs, then brings every document's text record and
// index entry up to date. Unchanged files (same size and modification time as recorded) are
// not opened; the rest are extracted on worker threads, each with its own MuPDF context. The
// index and folder counts are checkpointed every kCheckpointEvery index changes, so a build
// that is killed keeps what it had done; a failing PDF is counted and listed and never stops
// the build. Entries of PDFs that are gone leave the index when a build completes.
//
// Memory stays flat however many PDFs the library holds: the walk streams into a short queue
// and each record is released once written; only the index entries and folder counts stay.

#include "core/library/library_folder.hpp"
#include "core/library/library_log.hpp"
#include "core/library/library_progress.hpp"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <stop_token>

namespace quillmark::library {

inline constexpr std::int64_t kCheckpointEvery = 2000;
inline constexpr std::chrono::milliseconds kProgressInterval{100};

struct BuildTarget {
  std::filesystem::path workingFolder;
  LibraryFolder library;
  std::filesystem::path libraryRoot;
};

struct BuildCallbacks {
  // Called at most every kProgressInterval, and always at the start, when the walk ends and at
  // the end; from any thread, one call at a time.
  std::function<void(const LibraryProgress&)> progress;
  LibraryLog log;
};

struct BuildOutcome {
  LibraryProgress progress;  // as at the end
  bool cancelled = false;
};

// How many documents are extracted at once: one per core, at least three.
int buildWorkers();

// Runs the whole build on the calling thread and its workers. Logs "Indexed "{name}": {built}
// built, {skipped} cached, {failed} failed" when it completes, "Cancelled indexing of "{name}""
// when `stop` fires (the index is then kept as a partial one). Stores `fileCount` and
// `lastIndexedAt` in the registry. Throws util::Error when the registry cannot be written or
// the library folder cannot be read at all.
BuildOutcome buildSearchCache(const BuildTarget& target, const BuildCallbacks& callbacks, std::stop_token stop);

// Counts the library's PDFs (the plain walk), reporting {phase enumerating, enumerated} as it
// goes. Throws util::CancelledError when `stop` fires.
std::int64_t countLibraryPdfs(const std::filesystem::path& libraryRoot,
                              const std::function<void(std::int64_t found)>& progress, std::stop_token stop,
                              const LibraryLog& log = {});

}  // namespace quillmark::library
