/*
 * Runs a search over the request's libraries one at a time on the calling thread. Scan results go
 * to a Publisher, whose own thread flushes them to the listener with the latest progress. Totals
 * joins each library's estimated or reported document count into one count for the whole run. The
 * Publisher lives in an inner scope, so its flusher thread is stopped and joined before the
 * outcome is completed and the closing line is logged.
 */
#include "core/search/run/search_run.hpp"

#include "core/cleanup/library_cleanups.hpp"
#include "core/library/folder_counts.hpp"
#include "core/library/library_access.hpp"
#include "core/search/query_parser.hpp"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace quillmark::search {
namespace {

using library::tell;

// Holds what the scans find until the next flush. A thread of its own flushes every
// kFlushInterval while something is pending, so a slow document never holds results back.
// When the listener is slower than the workers (a query such as *** matches every word), the
// workers wait once kMaxPendingMatches are held, so memory stays bounded.
class Publisher {
public:
  // `flusher_` is declared last, so its thread starts only after every other member is
  // initialised.
  explicit Publisher(const SearchListener& listener)
      : listener_(listener), flusher_([this](std::stop_token stop) { flushEvery(stop); }) {}
  // A flush already under way finishes before the join returns.
  ~Publisher() {
    flusher_.request_stop();
    flusher_.join();
  }

  void add(PageHits&& hits) {
    std::unique_lock lock(mutex_);
    // Workers block here while the cap is reached until `flush` notifies `drained_`. A single page
    // with more matches than the cap is still accepted when the pending count is below it.
    drained_.wait(lock, [&] { return pendingMatches_ < kMaxPendingMatches; });
    // Unlike `pendingMatches_`, this total is never reset, so it counts every match of the run.
    results_ += static_cast<std::int64_t>(hits.matches.size());
    pendingMatches_ += hits.matches.size();
    pending_.push_back(std::move(hits));
    dirty_ = true;
  }
  void progress(const SearchProgress& progress) {
    const std::lock_guard lock(mutex_);
    progress_ = progress;
    dirty_ = true;
  }
  // Hands over everything pending now.
  void flush() {
    // Held across the listener call, so the periodic and final flushes never overlap and deliver
    // in order. `mutex_` is released first so workers can keep adding meanwhile.
    const std::lock_guard deliver(deliverMutex_);
    std::vector<PageHits> hits;
    SearchProgress progress;
    {
      const std::lock_guard lock(mutex_);
      hits.swap(pending_);
      progress = progress_;
      dirty_ = false;
      pendingMatches_ = 0;
    }
    drained_.notify_all();
    if (listener_.flush) listener_.flush(std::move(hits), progress);
  }
  std::int64_t results() {
    const std::lock_guard lock(mutex_);
    return results_;
  }

private:
  void flushEvery(std::stop_token stop) {
    std::mutex sleep;
    std::condition_variable_any wake;
    while (!stop.stop_requested()) {
      std::unique_lock lock(sleep);
      // Sleeps one interval but wakes early when stop is requested; the loop condition then ends
      // it.
      if (wake.wait_for(lock, stop, kFlushInterval, [] { return false; })) break;
      bool dirty = false;
      {
        const std::lock_guard guard(mutex_);
        dirty = dirty_;
      }
      // Flushes only after something changed, so an idle stretch never calls the listener.
      if (dirty) flush();
    }
  }

  const SearchListener& listener_;
  std::mutex mutex_;
  std::vector<PageHits> pending_;  // guarded by mutex_
  SearchProgress progress_;        // guarded by mutex_
  std::size_t pendingMatches_ = 0;  // guarded by mutex_
  std::condition_variable drained_;  // pending_ was handed over
  std::int64_t results_ = 0;       // guarded by mutex_
  bool dirty_ = false;             // guarded by mutex_
  std::mutex deliverMutex_;        // one flush at a time, in order
  std::jthread flusher_;
};

// The libraries' shares of the run's total: each library's estimate (its chosen subfolders'
// PDFs, else its fileCount) until its scan reports a better one.
class Totals {
public:
  explicit Totals(std::vector<std::int64_t> estimates) : shares_(std::move(estimates)) {
    for (const auto share : shares_) total_ += share;
  }

  SearchProgress joined(std::size_t library, const ScanProgress& scan, bool last) {
    // The index phase passes the scan's own counts through unchanged.
    if (scan.phase == SearchPhase::Index) return {scan.scanned, scan.totalDocs, SearchPhase::Index, scan.totalIsFinal};
    std::int64_t& share = shares_[library];
    // A share grows whenever the scan reports more, and is replaced by any final total. Example:
    // an estimate of 100 with a final 80 lowers the run's total by 20.
    if ((scan.totalIsFinal && scan.totalDocs != share) || scan.totalDocs > share) {
      total_ += scan.totalDocs - share;
      share = scan.totalDocs;
    }
    // The total counts as final only for the last library's final total.
    return {finished_ + scan.scanned, total_, SearchPhase::Scan, last && scan.totalIsFinal};
  }
  // Adds the library's latest share, so a skipped library's estimate also counts as done.
  void finish(std::size_t library) { finished_ += shares_[library]; }
  std::int64_t finished() const { return finished_; }

private:
  std::vector<std::int64_t> shares_;
  std::int64_t total_ = 0;
  std::int64_t finished_ = 0;
};

// All or nothing: returns 0 without a granted folder, without counts, or when any chosen subfolder
// is missing from the counts.
std::int64_t estimateOf(const ScopedLibrary& scoped, const std::optional<std::filesystem::path>& root) {
  if (scoped.subfolders.empty()) return scoped.folder.fileCount.value_or(0);
  const auto counts = root ? library::readFolderCounts(*root) : std::nullopt;
  if (!counts) return 0;
  std::int64_t sum = 0;
  for (const auto& subfolder : scoped.subfolders) {
    const auto found = counts->counts.find(subfolder);
    if (found == counts->counts.end()) return 0;
    sum += found->second;
  }
  return sum;
}

// Example: 1 result for "abc" in one library "Docs" reads Found 1 result for "abc" in "Docs".
std::string foundLine(std::int64_t results, bool stopped, const LibrarySearchRequest& request) {
  return "Found " + std::to_string(results) + (results == 1 ? " result" : " results") +
         (stopped ? " (search stopped early)" : "") + " for \"" + request.query + "\" in " + request.whereText();
}

}  // namespace

SearchOutcome runLibrarySearch(const library::LibraryContext& context, const LibrarySearchRequest& request,
                               const SearchListener& listener, std::stop_token stop, SearchOptions options) {
  // Compiled once and shared by pointer with every library's scan, so it outlives them all.
  const CompiledQuery query(parseQuery(request.query));
  const PageSearcher searcher(query);
  library::LibraryAccess access(context.database);
  std::vector<std::optional<std::filesystem::path>> roots;
  std::vector<std::int64_t> estimates;
  // Every root is looked up before scanning so each library's estimate is in the total from the
  // first progress report.
  for (const auto& scoped : request.libraries) {
    roots.push_back(access.grantedFolder(scoped.folder.id));
    estimates.push_back(estimateOf(scoped, roots.back()));
  }
  Totals totals(std::move(estimates));
  SearchOutcome outcome;
  {
    Publisher publisher(listener);
    publisher.progress({0, 0, SearchPhase::Index, false});
    for (std::size_t i = 0; i < request.libraries.size() && !stop.stop_requested(); ++i) {
      const ScopedLibrary& scoped = request.libraries[i];
      if (!roots[i]) {
        const std::string name = scoped.folder.name;
        // This return leaves through the Publisher's destructor without a final flush or a Found
        // line.
        if (request.libraries.size() == 1) {
          tell(listener.log, processing::warning("Permission needed to read \"" + name +
                                                 "\". Click search again to grant access."));
          outcome.permissionDenied = true;
          return outcome;
        }
        tell(listener.log, processing::warning("Permission needed to read \"" + name + "\". Skipped."));
        totals.finish(i);
        continue;
      }
      const cleanup::LibraryCleanups cleanups(context, scoped.folder.id);
      const LibraryScan scan{scoped.folder.id, context.workingFolder, *roots[i], scoped.subfolders,
                             cleanups.places(), &searcher, options.withContext};
      const bool last = i + 1 == request.libraries.size();
      const ScanCallbacks callbacks{[&](PageHits&& hits) { publisher.add(std::move(hits)); },
                                    [&](const ScanProgress& progress) { publisher.progress(totals.joined(i, progress, last)); },
                                    listener.log};
      // Kept true once any library reports a stop.
      outcome.stopped = scanLibrary(scan, callbacks, stop) || outcome.stopped;
      totals.finish(i);
    }
    // Delivers what is still pending, including after a stop, before the results total is read.
    publisher.flush();
    outcome.results = publisher.results();
  }
  outcome.stopped = outcome.stopped || stop.stop_requested();
  outcome.scanned = totals.finished();
  tell(listener.log, processing::info(foundLine(outcome.results, outcome.stopped, request)));
  return outcome;
}

}  // namespace quillmark::search
