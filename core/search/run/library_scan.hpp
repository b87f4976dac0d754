#pragma once
// One library searched with a compiled query: which documents (the index, or a walk of the
// folder), a pool of workers that take them one at a time, and for each document the matches of
// every page of its text and of every page's newest AI clean-up.
//
// The index is trusted as the list of documents only when it is whole: every entry has its
// path and the last Build search cache completed. A cancelled build leaves a partial index, and
// a library never indexed has none; both are walked on disk, cached texts used where they exist
// and the rest extracted and written to the cache, so the next search does not extract again.

#include "core/cleanup/cleanup_files.hpp"
#include "core/library/library_log.hpp"
#include "core/search/run/library_search_result.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

namespace quillmark::search {

// Documents in flight: reading cached texts listed by the index, and walking the disk, where
// most documents may need extracting.
inline constexpr int kIndexWorkers = 24;
inline constexpr int kWalkWorkers = 4;

enum class SearchPhase { Index, Scan };

// "index" or "scan".
const char* phaseName(SearchPhase phase);

struct ScanProgress {
  std::int64_t scanned = 0;
  std::int64_t totalDocs = 0;
  SearchPhase phase = SearchPhase::Index;
  bool totalIsFinal = false;
};

struct LibraryScan {
  std::string libraryId;
  std::filesystem::path workingFolder;
  std::filesystem::path root;  // readable now
  std::vector<std::string> subfolders;  // trimmed; empty: the whole library
  cleanup::CleanupPlaces cleanupPlaces;
  const PageSearcher* searcher = nullptr;  // borrowed, used by every worker at once
  bool withContext = true;                 // fill each match's snippet
};

struct ScanCallbacks {
  // A page with matches. Called from the worker threads, several at once.
  std::function<void(PageHits&&)> hits;
  // After the index is read, after each document and at the end. Called from any thread, one
  // call at a time.
  std::function<void(const ScanProgress&)> progress;
  // Per-document trouble ("Could not extract {path}: {reason}") as warnings.
  library::LibraryLog log;
};

// Searches the library on the calling thread and its workers. Documents already being
// processed when `stop` fires finish; no new one starts. Returns whether it was stopped. A
// document that fails is logged and skipped; nothing else throws but a failure to start threads.
bool scanLibrary(const LibraryScan& scan, const ScanCallbacks& callbacks, std::stop_token stop);

}  // namespace quillmark::search
