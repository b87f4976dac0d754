/*
 * Runs one search-cache build for one library. run() checks that the folder can be read, counts
 * its PDFs to set the progress total, then calls build(). build() reloads the shared index, starts
 * buildWorkers() threads and walks the folder on the calling thread. The walk feeds a queue that
 * holds at most kQueuedPerWorker items per worker. A worker skips a PDF whose index entry or
 * cached record has the same size, modification time and path; otherwise it extracts the text,
 * writes the record and updates the index. Only a walk that completes removes index entries for
 * PDFs it did not see.
 */
#include "core/library/build_search_cache.hpp"

#include "core/library/doc_hash.hpp"
#include "core/library/document_cache.hpp"
#include "core/library/folder_counts.hpp"
#include "core/library/library_update.hpp"
#include "core/library/pdf_walk.hpp"
#include "core/library/search_index.hpp"
#include "core/library/transcription_pdf.hpp"
#include "core/storage/folder_access.hpp"
#include "core/storage/iso_time.hpp"
#include "core/util/error.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_set>

namespace quillmark::library {
namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr int kMinBuildWorkers = 3;
constexpr int kMaxBuildWorkers = 8;
constexpr size_t kQueuedPerWorker = 4;
constexpr double kBytesPerMiB = 1024.0 * 1024.0;
constexpr std::chrono::seconds kEtaAfter{1};

std::string quoted(const std::string& name) { return "\"" + name + "\""; }

std::string tooLargeReason(std::int64_t size) {
  char text[64];
  // For example, 5,242,880 bytes gives "Too large (5.0 MB)".
  std::snprintf(text, sizeof text, "Too large (%.1f MB)", static_cast<double>(size) / kBytesPerMiB);
  return text;
}

// The run's progress, published at most every kProgressInterval unless forced.
class ProgressPublisher {
public:
  explicit ProgressPublisher(std::function<void(const LibraryProgress&)> callback) : callback_(std::move(callback)) {
    // startedAt is wall-clock milliseconds since the epoch; throttling uses the steady clock
    // instead.
    progress_.startedAt = std::chrono::duration_cast<std::chrono::milliseconds>(
                              std::chrono::system_clock::now().time_since_epoch())
                              .count();
  }

  template <typename Change>
  void update(Change change, bool force = false) {
    // The change is applied even when the publish is skipped, so snapshot() always sees the latest
    // counts. The callback also runs under the lock, so its calls never overlap.
    const std::lock_guard lock(mutex_);
    change(progress_);
    const auto now = SteadyClock::now();
    if (!force && now - lastPublished_ < kProgressInterval) return;
    lastPublished_ = now;
    if (callback_) callback_(progress_);
  }

  LibraryProgress snapshot() const {
    const std::lock_guard lock(mutex_);
    return progress_;
  }

private:
  std::function<void(const LibraryProgress&)> callback_;
  mutable std::mutex mutex_;
  LibraryProgress progress_;                  // guarded by mutex_
  SteadyClock::time_point lastPublished_{};  // guarded by mutex_
};

struct QueuedPdf {
  WalkedPdfStats pdf;
  std::string docHash;
};

class BuildRun {
public:
  BuildRun(const BuildTarget& target, const BuildCallbacks& callbacks, std::stop_token stop)
      : target_(target), callbacks_(callbacks), stop_(std::move(stop)), publisher_(callbacks.progress),
        place_{target.workingFolder, target.library.id, target.libraryRoot} {}

  BuildOutcome run();

private:
  void count();
  std::int64_t build();
  void walkInto();
  void work();
  void process(const QueuedPdf& item, PdfTextReader& reader);
  bool isUnchanged(const QueuedPdf& item);
  void noteChange();
  void checkpoint(bool complete);
  void log(processing::LogEntry entry) const { tell(callbacks_.log, std::move(entry)); }
  void logOnceFallback(const processing::LogEntry& entry);
  std::optional<double> etaSeconds(const LibraryProgress& progress) const;

  const BuildTarget& target_;
  const BuildCallbacks& callbacks_;
  std::stop_token stop_;
  ProgressPublisher publisher_;
  CachePlace place_;
  std::shared_ptr<LibraryIndex> index_;
  SteadyClock::time_point buildStarted_;

  std::mutex queueMutex_;
  std::condition_variable_any queueChanged_;
  std::deque<QueuedPdf> queue_;  // guarded by queueMutex_
  bool walkEnded_ = false;       // guarded by queueMutex_
  // Set in build() before any worker starts, so it is read without a lock.
  size_t queueLimit_ = 0;

  std::mutex countsMutex_;
  FolderCounts counts_;  // guarded by countsMutex_
  // Read by run() only after build() has joined the workers.
  std::unordered_set<std::string> seen_;  // docHashes walked; written by the walking thread only
  std::atomic<std::int64_t> changes_{0};
  std::atomic<bool> fallbackWarned_{false};
};

void BuildRun::count() {
  // A forced empty update publishes the starting state at once.
  publisher_.update([](LibraryProgress&) {}, true);
  const std::int64_t found = countLibraryPdfs(
      target_.libraryRoot, [&](std::int64_t n) { publisher_.update([n](LibraryProgress& p) { p.enumerated = n; }); },
      stop_, callbacks_.log);
  // A library with no stored fileCount compares as -1, so its first count is always stored.
  if (found != target_.library.fileCount.value_or(-1)) {
    updateLibrary(target_.workingFolder, target_.library.id, [found](LibraryFolder& folder) { folder.fileCount = found; });
  }
  // Set after counting, so the ETA measures only the building phase.
  buildStarted_ = SteadyClock::now();
  publisher_.update(
      [found](LibraryProgress& p) {
        p.enumerated = found;
        p.phase = ProgressPhase::Building;
        p.total = found;
      },
      true);
}

std::optional<double> BuildRun::etaSeconds(const LibraryProgress& progress) const {
  const auto elapsed = SteadyClock::now() - buildStarted_;
  // No estimate before one second has passed or one file is done. For example, 10 s elapsed with
  // 200 of 1000 scanned gives 10 / 200 * 800 = 40 s.
  if (progress.scanned == 0 || !progress.total || elapsed < kEtaAfter) return std::nullopt;
  const double seconds = std::chrono::duration<double>(elapsed).count();
  const auto left = std::max<std::int64_t>(0, *progress.total - progress.scanned);
  return std::round(seconds / static_cast<double>(progress.scanned) * static_cast<double>(left));
}

void BuildRun::logOnceFallback(const processing::LogEntry& entry) {
  // On a read-only drive every record falls back; one line says so for the whole build.
  if (!fallbackWarned_.exchange(true)) log(entry);
}

bool BuildRun::isUnchanged(const QueuedPdf& item) {
  // The in-memory entry is checked first; the record on disk is read only when that entry is
  // missing or differs.
  const auto entry = index_->find(item.docHash);
  const auto same = [&](std::int64_t size, std::int64_t lastModified, const std::string& relativePath) {
    return size == item.pdf.size && lastModified == item.pdf.lastModified && relativePath == item.pdf.relativePath;
  };
  if (entry && same(entry->size, entry->lastModified, entry->relativePath)) return true;
  const auto cached = readDocumentText(place_, item.docHash);
  if (!cached || !same(cached->size, cached->lastModified, cached->relativePath)) return false;
  // A matching record on disk is put back into the index, and a put that reports a change counts
  // toward the next checkpoint.
  if (index_->put(indexEntryOf(*cached))) noteChange();
  return true;
}

void BuildRun::process(const QueuedPdf& item, PdfTextReader& reader) {
  publisher_.update([&](LibraryProgress& p) { p.currentFile = item.pdf.relativePath; });
  bool built = false;
  std::optional<BuildFailure> failure;
  try {
    if (!isUnchanged(item)) {
      const LibraryFile file{item.pdf.path, item.pdf.relativePath, item.pdf.size, item.pdf.lastModified};
      DocumentText document = extractDocumentText(reader, file, stop_);
      // A record that falls back to the working folder warns only once per build.
      writeDocumentText(place_, document, [this](const processing::LogEntry& entry) { logOnceFallback(entry); });
      // Normalised before indexing, so the entry matches the form readDocumentText returns for the
      // same record.
      normaliseTranscriptionPdf(document);
      if (index_->put(indexEntryOf(document))) noteChange();
      built = true;
    }
  } catch (const util::CancelledError&) {
    throw;
  } catch (const PdfTooLargeError& error) {
    failure = BuildFailure{item.pdf.relativePath, tooLargeReason(error.size())};
  } catch (const std::exception& error) {
    failure = BuildFailure{item.pdf.relativePath, error.what()};
  }
  {
    const std::lock_guard lock(countsMutex_);
    counts_.addFile(item.pdf.relativePath);
  }
  publisher_.update([&](LibraryProgress& p) {
    ++p.scanned;
    if (failure) {
      ++p.failed;
      p.addFailure(std::move(*failure));
    } else if (built) {
      ++p.built;
    } else {
      ++p.skipped;
    }
    p.etaSeconds = etaSeconds(p);
  });
}

void BuildRun::noteChange() {
  // changes_ is atomic, so exactly one worker sees each multiple, such as the 2000th or 4000th
  // change, and writes that checkpoint.
  if (++changes_ % kCheckpointEvery == 0) checkpoint(false);
}

void BuildRun::checkpoint(bool complete) {
  try {
    // Both write failures are logged as warnings and never thrown, so a failed checkpoint does not
    // stop the build.
    index_->write(target_.libraryRoot);
  } catch (const util::Error& error) {
    log(processing::warning(std::string("Could not write search index checkpoint: ") + error.what()));
  }
  FolderCounts counts;
  {
    const std::lock_guard lock(countsMutex_);
    // The counts are copied under the lock, so workers are not held up while the file is written.
    counts = counts_;
  }
  counts.builtAt = storage::nowIso();
  counts.complete = complete;
  try {
    writeFolderCounts(target_.libraryRoot, counts);
  } catch (const util::Error& error) {
    log(processing::warning(std::string("Could not write folder counts: ") + error.what()));
  }
}

void BuildRun::work() {
  PdfTextReader reader;
  while (true) {
    QueuedPdf item;
    {
      std::unique_lock lock(queueMutex_);
      // The wait returns false when stop is requested, and the worker exits. Once the walk has
      // ended, a worker drains what is queued and exits only when the queue is empty.
      if (!queueChanged_.wait(lock, stop_, [&] { return !queue_.empty() || walkEnded_; })) return;
      if (queue_.empty()) return;
      item = std::move(queue_.front());
      queue_.pop_front();
    }
    // Wakes the walker, which may be blocked on a full queue.
    queueChanged_.notify_all();
    try {
      process(item, reader);
    } catch (const util::CancelledError&) {
      return;
    } catch (const std::exception& error) {
      log(processing::error(std::string("Worker iteration failed: ") + error.what()));
    }
  }
}

void BuildRun::walkInto() {
  walkPdfsWithStats(
      target_.libraryRoot,
      [&](const WalkedPdfStats& pdf) {
        QueuedPdf item{pdf, docHashOf(pdf.relativePath)};
        // Recorded before the wait, so a PDF that was walked counts as seen even if cancellation
        // stops it from being queued.
        seen_.insert(item.docHash);
        std::unique_lock lock(queueMutex_);
        // Blocks while the queue is full; with 8 workers the limit is 32. A stop during the wait
        // throws CancelledError, which ends the walk.
        if (!queueChanged_.wait(lock, stop_, [&] { return queue_.size() < queueLimit_; })) {
          throw util::CancelledError();
        }
        queue_.push_back(std::move(item));
        lock.unlock();
        queueChanged_.notify_all();
      },
      {.progress = {}, .warning = [&](const std::string& message) { log(processing::warning(message)); }}, stop_);
}

std::int64_t BuildRun::build() {
  std::string loadError;
  // loadError is filled only on failure; the build then goes on with whatever index reload
  // returned.
  index_ = IndexCache::shared().reload(target_.library.id, target_.libraryRoot, &loadError);
  if (!loadError.empty()) log(processing::warning("Could not load existing search index: " + loadError));
  const int workers = buildWorkers();
  queueLimit_ = kQueuedPerWorker * static_cast<size_t>(workers);
  std::vector<std::jthread> threads;
  for (int i = 0; i < workers; ++i) threads.emplace_back([this] { work(); });
  const auto endWalk = [&] {
    {
      const std::lock_guard lock(queueMutex_);
      walkEnded_ = true;
    }
    queueChanged_.notify_all();
  };
  // Whatever ends the walk, the walk is marked ended before the jthreads are cleared. Clearing
  // joins them, so the workers finish the queue and exit before the exception leaves.
  try {
    walkInto();
  } catch (...) {
    endWalk();
    threads.clear();
    throw;
  }
  endWalk();
  // Forced publish when the walk ends; the workers may still be finishing the queued files.
  publisher_.update([](LibraryProgress&) {}, true);
  threads.clear();
  // The walked count is the number of distinct docHashes, which is one per relative path.
  return static_cast<std::int64_t>(seen_.size());
}

BuildOutcome BuildRun::run() {
  if (!storage::hasFolderPermission(target_.libraryRoot, storage::FolderMode::Read)) {
    throw util::Error(util::ErrorKind::Io, "The folder " + target_.libraryRoot.string() + " cannot be read");
  }
  const std::string& name = target_.library.name;
  std::int64_t walked = 0;
  try {
    count();
    walked = build();
    // A stop that fires after the walk ends makes the workers return early, so it is treated as a
    // cancellation too.
    if (stop_.stop_requested()) throw util::CancelledError();
  } catch (const util::CancelledError&) {
    // index_ is still null when cancellation comes during counting, so no checkpoint is written. A
    // later cancel writes an incomplete checkpoint without removing stale entries.
    if (index_) checkpoint(false);
    log(processing::info("Cancelled indexing of " + quoted(name)));
    return {publisher_.snapshot(), true};
  }
  // Runs only after a complete walk: it drops the entries of PDFs that were not seen, such as
  // files moved, renamed or deleted.
  index_->removeIf([&](const IndexEntry& entry) { return !seen_.contains(entry.docHash); });
  checkpoint(true);
  updateLibrary(target_.workingFolder, target_.library.id, [walked](LibraryFolder& folder) {
    folder.fileCount = walked;
    folder.lastIndexedAt = storage::nowIso();
  });
  LibraryProgress progress = publisher_.snapshot();
  log(processing::success("Indexed " + quoted(name) + ": " + std::to_string(progress.built) + " built, " +
                          std::to_string(progress.skipped) + " cached, " + std::to_string(progress.failed) +
                          " failed"));
  publisher_.update(
      [](LibraryProgress& p) {
        p.phase = ProgressPhase::Done;
        p.currentFile.clear();
        p.etaSeconds.reset();
      },
      true);
  return {publisher_.snapshot(), false};
}

}  // namespace

int buildWorkers() {
  // hardware_concurrency() may return 0, which the clamp raises to 3; 16 cores give 8.
  const int cores = static_cast<int>(std::thread::hardware_concurrency());
  return std::clamp(cores, kMinBuildWorkers, kMaxBuildWorkers);
}

BuildOutcome buildSearchCache(const BuildTarget& target, const BuildCallbacks& callbacks, std::stop_token stop) {
  BuildRun run(target, callbacks, std::move(stop));
  return run.run();
}

std::int64_t countLibraryPdfs(const std::filesystem::path& libraryRoot,
                              const std::function<void(std::int64_t found)>& progress, std::stop_token stop,
                              const LibraryLog& log) {
  // The per-file callback does nothing; only the walk's running count reaches `progress`.
  return walkPdfs(
      libraryRoot, [](const WalkedPdf&) {},
      {.progress = progress, .warning = [&](const std::string& message) { tell(log, processing::warning(message)); }},
      std::move(stop));
}

}  // namespace quillmark::library
