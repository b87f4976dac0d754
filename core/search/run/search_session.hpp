#pragma once
// A window's library search: one run at a time on a thread of its own, its results in a
// ResultStore, and the state the results panel draws (counts, progress, times), announced to
// the window at most every kFlushInterval. Rows are read a page at a time in the order the
// panel shows.
//
// Starting a run aborts the previous one and drops its results; stopping keeps what was found
// and ends the run at once (documents still being processed are dropped); clearing forgets it.

#include "core/library/library_context.hpp"
#include "core/search/run/result_rows.hpp"
#include "core/search/run/result_store.hpp"
#include "core/search/run/search_run.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace quillmark::search {

struct SearchState {
  std::string libraryId;  // the library's id, or "__all__" with several
  std::string query;
  std::int64_t resultCount = 0;
  std::int64_t resultsVersion = 0;  // grows with every change of the results or their completion
  bool isSearching = false;
  bool searchStopped = false;
  std::int64_t scanned = 0;
  std::int64_t totalDocs = 0;
  SearchPhase phase = SearchPhase::Index;
  bool totalIsFinal = false;
  std::int64_t startedAt = 0;    // ms since the epoch
  std::int64_t completedAt = 0;  // 0 while running
};

// {libraryId, query, resultCount, resultsVersion, isSearching, searchStopped, scanned,
// totalDocs, phase, totalIsFinal, startedAt, completedAt (null while running)}
void to_json(nlohmann::ordered_json& json, const SearchState& state);

struct ResultRowPage {
  std::int64_t total = 0;   // rows the order holds now
  std::int64_t offset = 0;  // of the first row
  std::vector<LibrarySearchResult> rows;
};

class SearchSession {
public:
  // Called with the new state, or nullptr when the search was cleared; from the run's threads
  // and from the caller of start, stop and clear, one call at a time.
  using StateListener = std::function<void(const SearchState*)>;

  // `context.log` receives the run's warnings and its closing line.
  SearchSession(library::LibraryContext context, StateListener listener);
  ~SearchSession();
  SearchSession(const SearchSession&) = delete;
  SearchSession& operator=(const SearchSession&) = delete;

  // Aborts the running search, if any, and starts this one. Returns its first state.
  SearchState start(const LibrarySearchRequest& request);
  void stop();
  void clear();
  std::optional<SearchState> state() const;

  // Rows [offset, offset + count) in `order` (count capped at kMaxRowsPerPage).
  ResultRowPage rows(std::int64_t offset, std::int64_t count, SortOrder order);
  // The text a result was found in.
  std::optional<ResultPage> page(const SearchedDocument& document, int pageNumber, ResultSource source);

  static constexpr std::int64_t kMaxRowsPerPage = 500;

private:
  struct Run;
  void execute(const std::shared_ptr<Run>& run, const LibrarySearchRequest& request, std::stop_token stop);
  void announce(const Run& run);  // with announceMutex_ held by the caller
  void abortRun();

  library::LibraryContext context_;
  StateListener listener_;
  mutable std::mutex mutex_;
  std::shared_ptr<Run> run_;  // guarded by mutex_
  std::jthread thread_;       // the current run's; joined before a new one starts
  std::mutex announceMutex_;  // one listener call at a time
};

}  // namespace quillmark::search
