#pragma once
// A library search run: the chosen libraries one after another, each scanned by scanLibrary,
// with their progress joined into one count for the whole run. What the scans find is buffered
// and handed over at most every kFlushInterval, together with the latest progress, so a
// listener that redraws a window is not called for every page.

#include "core/library/library_context.hpp"
#include "core/search/run/library_scan.hpp"
#include "core/search/run/search_request.hpp"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stop_token>
#include <vector>

namespace quillmark::search {

inline constexpr std::chrono::milliseconds kFlushInterval{100};
// Matches held for the listener at most; workers wait for the next flush beyond it.
inline constexpr std::size_t kMaxPendingMatches = 200'000;

struct SearchProgress {
  std::int64_t scanned = 0;    // documents of the run done so far
  std::int64_t totalDocs = 0;  // estimated until the last library's total is final
  SearchPhase phase = SearchPhase::Index;
  bool totalIsFinal = false;
};

struct SearchListener {
  // Pages with matches and the run's progress, at most every kFlushInterval and once at the
  // end; from a thread of the run, one call at a time. `hits` may be empty.
  std::function<void(std::vector<PageHits>&& hits, const SearchProgress& progress)> flush;
  // Warnings about skipped libraries and documents, and the closing "Found …" line.
  library::LibraryLog log;
};

struct SearchOptions {
  bool withContext = true;  // fill each match's snippet
};

struct SearchOutcome {
  std::int64_t results = 0;
  std::int64_t scanned = 0;
  bool stopped = false;           // `stop` fired before every library was done
  bool permissionDenied = false;  // the only library could not be read: nothing was searched
};

// Runs the search on the calling thread and its workers. A library without read permission is
// skipped with a warning, or, when it is the only one, ends the run with permissionDenied.
// Logs "Found {N} results for "{query}" in {where}" (with " (search stopped early)" after a
// stop). Throws util::Error when the registry or a library's clean-up places cannot be read.
SearchOutcome runLibrarySearch(const library::LibraryContext& context, const LibrarySearchRequest& request,
                               const SearchListener& listener, std::stop_token stop, SearchOptions options = {});

}  // namespace quillmark::search
