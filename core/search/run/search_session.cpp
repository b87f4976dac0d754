/*
 * Runs one library search at a time on its own thread and keeps the state and results the panel
 * reads. start aborts and joins the previous run, builds a fresh Run, announces its first state
 * and launches execute, which feeds hits into the Run's store and announces each change; stop and
 * clear end a run from the caller's side. mutex_ guards run_ and every Run's state and current
 * flag, and announceMutex_ is always taken before mutex_ wherever both are held, so listener calls
 * never overlap. rows and page copy run_ under the lock and then read the Run outside it, the
 * shared pointer keeping it alive.
 */
#include "core/search/run/search_session.hpp"

#include "core/cleanup/library_cleanups.hpp"
#include "core/library/library_access.hpp"
#include "core/processing/log_entry.hpp"

namespace quillmark::search {

// A completedAt of 0 means the run has not finished and is written as JSON null rather than 0; the
// phase is written by name.
void to_json(nlohmann::ordered_json& json, const SearchState& state) {
  json = {{"libraryId", state.libraryId},
          {"query", state.query},
          {"resultCount", state.resultCount},
          {"resultsVersion", state.resultsVersion},
          {"isSearching", state.isSearching},
          {"searchStopped", state.searchStopped},
          {"scanned", state.scanned},
          {"totalDocs", state.totalDocs},
          {"phase", phaseName(state.phase)},
          {"totalIsFinal", state.totalIsFinal},
          {"startedAt", state.startedAt},
          {"completedAt", state.completedAt == 0 ? nlohmann::ordered_json() : nlohmann::ordered_json(state.completedAt)}};
}

// Held by shared_ptr from run_ and from the worker thread's captures, so a run that is replaced or
// cleared stays valid until its thread is done with it.
struct SearchSession::Run {
  std::stop_source stop;
  ResultStore store;
  std::unique_ptr<ResultRows> rows;
  SearchState state;        // guarded by the session's mutex_
  bool current = true;      // false once aborted or cleared; guarded by mutex_
};

namespace {

// Maps each requested library's folder id to its working folder, id, granted root (an empty path
// when access grants none) and cleanup places; a repeated folder id overwrites the earlier entry.
std::map<std::string, LibraryPlaces> placesOf(const library::LibraryContext& context,
                                              const LibrarySearchRequest& request) {
  std::map<std::string, LibraryPlaces> places;
  library::LibraryAccess access(context.database);
  for (const auto& scoped : request.libraries) {
    const auto root = access.grantedFolder(scoped.folder.id);
    places[scoped.folder.id] = {{context.workingFolder, scoped.folder.id, root.value_or(std::filesystem::path())},
                                cleanup::LibraryCleanups(context, scoped.folder.id).places()};
  }
  return places;
}

}  // namespace

SearchSession::SearchSession(library::LibraryContext context, StateListener listener)
    : context_(std::move(context)), listener_(std::move(listener)) {}

SearchSession::~SearchSession() { abortRun(); }

// Marks the run stale so its late log lines and announcements are dropped, then signals it; the
// join happens after mutex_ is released, because the thread's listener takes mutex_ and joining
// under the lock would deadlock. run_ itself is left in place.
void SearchSession::abortRun() {
  {
    const std::lock_guard lock(mutex_);
    if (run_) {
      run_->current = false;
      run_->stop.request_stop();
    }
  }
  if (thread_.joinable()) thread_.join();
}

// The state is copied under mutex_ and the listener is called after release, so a listener that
// calls state() or rows() does not deadlock on the non-recursive mutex.
void SearchSession::announce(const Run& run) {
  std::optional<SearchState> state;
  {
    const std::lock_guard lock(mutex_);
    if (!run.current) return;
    state = run.state;
  }
  if (listener_) listener_(&*state);
}

SearchState SearchSession::start(const LibrarySearchRequest& request) {
  abortRun();
  auto run = std::make_shared<Run>();
  // Rows are built before the run is published, from the places of every requested library.
  run->rows = std::make_unique<ResultRows>(request.query, placesOf(context_, request));
  run->state.libraryId = request.scopeId();
  run->state.query = request.query;
  run->state.isSearching = true;
  run->state.startedAt = processing::nowMs();
  {
    const std::lock_guard lock(mutex_);
    run_ = run;
  }
  {
    const std::lock_guard announcing(announceMutex_);
    announce(*run);
  }
  // The jthread's own token is ignored; execute watches the Run's stop_source, which abortRun and
  // stop signal. run is captured by value so the Run outlives any reset of run_.
  thread_ = std::jthread([this, run, request](std::stop_token) { execute(run, request, run->stop.get_token()); });
  // Read under mutex_ because the worker may already be updating the state.
  const std::lock_guard lock(mutex_);
  return run->state;
}

void SearchSession::execute(const std::shared_ptr<Run>& run, const LibrarySearchRequest& request,
                            std::stop_token stop) {
  // The run's copy of the context wraps the log, so entries stop reaching the session's log once
  // this run is no longer current.
  library::LibraryContext context = context_;
  const auto log = context_.log;
  context.log = [this, run, log](const processing::LogEntry& entry) {
    bool current = false;
    {
      const std::lock_guard lock(mutex_);
      current = run->current;
    }
    if (current && log) log(entry);
  };
  // Each batch holds announceMutex_ across its update and announcement, so states reach the
  // listener in the order they were made. Progress fields change on every call, but resultsVersion
  // grows only when the batch carried hits.
  const SearchListener listener{[&](std::vector<PageHits>&& hits, const SearchProgress& progress) {
                                  const std::lock_guard announcing(announceMutex_);
                                  {
                                    const std::lock_guard lock(mutex_);
                                    if (!run->state.isSearching) return;  // stopped: late documents are dropped
                                    run->store.add(hits);
                                    run->state.resultCount = run->store.count();
                                    run->state.scanned = progress.scanned;
                                    run->state.totalDocs = progress.totalDocs;
                                    run->state.phase = progress.phase;
                                    run->state.totalIsFinal = progress.totalIsFinal;
                                    if (!hits.empty()) ++run->state.resultsVersion;
                                  }
                                  announce(*run);
                                },
                                context.log};
  // Stays default-constructed when the search throws; the failure is logged and the run then
  // closes with the default outcome's flags.
  SearchOutcome outcome;
  try {
    outcome = runLibrarySearch(context, request, listener, stop, {.withContext = false});
  } catch (const std::exception& failure) {
    context.log(processing::error(std::string("Search failed: ") + failure.what()));
  }
  const std::lock_guard announcing(announceMutex_);
  {
    const std::lock_guard lock(mutex_);
    // A denied permission discards the run: it is marked stale, dropped from run_ if still the
    // session's run, and the listener gets nullptr as for clear. If abortRun already made it
    // stale, nothing more is done.
    if (outcome.permissionDenied) {
      if (!run->current) return;
      run->current = false;
      if (run_ == run) run_.reset();
    } else if (run->state.isSearching) {
      run->state.isSearching = false;
      run->state.searchStopped = outcome.stopped;
      run->state.completedAt = processing::nowMs();
      run->state.totalIsFinal = true;
      ++run->state.resultsVersion;
    }
  }
  if (outcome.permissionDenied) {
    if (listener_) listener_(nullptr);
    return;
  }
  announce(*run);
}

// Ends the run's state at once instead of waiting for the thread: later batches see isSearching
// false and are dropped, and execute's closing skips its update. totalIsFinal is not set on this
// path.
void SearchSession::stop() {
  std::shared_ptr<Run> run;
  {
    const std::lock_guard lock(mutex_);
    run = run_;
  }
  if (!run) return;
  run->stop.request_stop();
  const std::lock_guard announcing(announceMutex_);
  {
    const std::lock_guard lock(mutex_);
    if (!run->state.isSearching) return;
    run->state.isSearching = false;
    run->state.searchStopped = true;
    run->state.completedAt = processing::nowMs();
    ++run->state.resultsVersion;
  }
  announce(*run);
}

// abortRun joins the thread before run_ is reset, so no announcement from the old run can follow
// the nullptr sent here.
void SearchSession::clear() {
  abortRun();
  {
    const std::lock_guard lock(mutex_);
    run_.reset();
  }
  const std::lock_guard announcing(announceMutex_);
  if (listener_) listener_(nullptr);
}

std::optional<SearchState> SearchSession::state() const {
  const std::lock_guard lock(mutex_);
  if (!run_) return std::nullopt;
  return run_->state;
}

// settled tells the store whether the run has finished; with no run the page is empty, total 0, at
// the requested offset.
ResultRowPage SearchSession::rows(std::int64_t offset, std::int64_t count, SortOrder order) {
  std::shared_ptr<Run> run;
  bool settled = true;
  {
    const std::lock_guard lock(mutex_);
    run = run_;
    if (run) settled = !run->state.isSearching;
  }
  ResultRowPage page;
  page.offset = offset;
  if (!run) return page;
  const auto slices = run->store.slices(offset, std::min(count, kMaxRowsPerPage), order, settled, &page.total);
  page.rows = run->rows->rowsOf(slices);
  return page;
}

std::optional<ResultPage> SearchSession::page(const SearchedDocument& document, int pageNumber, ResultSource source) {
  std::shared_ptr<Run> run;
  {
    const std::lock_guard lock(mutex_);
    run = run_;
  }
  if (!run) return std::nullopt;
  return run->rows->page(document, pageNumber, source);
}

}  // namespace quillmark::search
