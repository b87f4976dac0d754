/*
 * Searches one library. A Scan loads the clean-up listing, then either queues the documents a
 * whole index lists or walks the disk into a bounded DocumentFeed, while worker threads take
 * documents one at a time. Each worker extracts or reads a document's text, runs the shared
 * searcher over every text page and every cleaned page, and hands pages with matches to the hits
 * callback. The listing is written before any worker starts and is only read afterwards. Progress
 * is shared under a mutex through report. One stop token is passed to the feed, the walk and text
 * extraction.
 */
#include "core/search/run/library_scan.hpp"

#include "core/cleanup/cleanup_store.hpp"
#include "core/library/doc_hash.hpp"
#include "core/library/document_text_access.hpp"
#include "core/library/folder_counts.hpp"
#include "core/library/pdf_walk.hpp"
#include "core/library/search_index.hpp"
#include "core/util/error.hpp"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

namespace quillmark::search {
namespace {

using library::tell;
using processing::warning;

// Documents the walk has found and no worker has taken yet; the walk waits while it is full, so
// a large library is never held in memory.
constexpr std::size_t kWalkQueueLength = 64;

struct DocumentRef {
  std::string fileName;
  std::string relativePath;
};

// The documents of a scan, taken one at a time by the workers. Thread-safe.
class DocumentFeed {
public:
  explicit DocumentFeed(std::size_t capacity) : capacity_(capacity) {}

  // Waits while the feed is full; false once it was closed.
  bool put(DocumentRef document, std::stop_token stop) {
    std::unique_lock lock(mutex_);
    // The wait also returns when `stop` is requested, with the predicate still false.
    changed_.wait(lock, stop, [&] { return closed_ || documents_.size() < capacity_; });
    // On close or stop the document is dropped and the caller learns this from the false result.
    if (closed_ || stop.stop_requested()) return false;
    documents_.push_back(std::move(document));
    // One condition variable serves waiting producers and waiting consumers, so every change wakes
    // all waiters and each checks its own predicate.
    changed_.notify_all();
    return true;
  }
  // Waits for a document; std::nullopt once the feed is closed and empty, or on `stop`.
  std::optional<DocumentRef> take(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, stop, [&] { return closed_ || !documents_.empty(); });
    // After close, the documents still queued are handed out until none are left. A stop ends
    // taking at once, even with documents waiting.
    if (documents_.empty() || stop.stop_requested()) return std::nullopt;
    DocumentRef document = std::move(documents_.front());
    documents_.pop_front();
    changed_.notify_all();
    return document;
  }
  void close() {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    changed_.notify_all();
  }

private:
  std::mutex mutex_;
  std::condition_variable_any changed_;
  std::deque<DocumentRef> documents_;  // guarded by mutex_
  std::size_t capacity_;
  bool closed_ = false;  // guarded by mutex_
};

// A path is inside a subfolder only if the subfolder is followed by '/': "a/bc" is not inside
// "a/b", and neither is "a/b" itself. An empty list accepts every path.
bool insideChosen(const std::string& relativePath, const std::vector<std::string>& subfolders) {
  if (subfolders.empty()) return true;
  for (const std::string& subfolder : subfolders) {
    if (relativePath.size() > subfolder.size() && relativePath.compare(0, subfolder.size(), subfolder) == 0 &&
        relativePath[subfolder.size()] == '/') {
      return true;
    }
  }
  return false;
}

// The chosen subfolders that do not lie inside another chosen one, so no PDF is walked twice.
std::vector<std::string> outermost(const std::vector<std::string>& subfolders) {
  std::vector<std::string> kept;
  for (const std::string& subfolder : subfolders) {
    bool inner = false;
    // For example, {"a", "a/b"} keeps only "a", since "a/b" lies inside it.
    for (const std::string& other : subfolders) inner = inner || (other != subfolder && insideChosen(subfolder, {other}));
    if (!inner) kept.push_back(subfolder);
  }
  return kept;
}

class Scan {
public:
  Scan(const LibraryScan& scan, const ScanCallbacks& callbacks, std::stop_token stop)
      : scan_(scan), callbacks_(callbacks), stop_(std::move(stop)) {}

  // The listing is loaded before any worker starts, because the workers read listing_ without a
  // lock.
  bool run() {
    listing_ = loadListing();
    auto index = wholeIndex();
    // A stop while reading the index returns at once, without the final progress report.
    if (stop_.stop_requested()) return true;
    if (index) {
      searchIndexed(*index);
    } else {
      searchWalked();
    }
    report([](ScanProgress& progress) { progress.totalIsFinal = true; });
    return stop_.stop_requested();
  }

private:
  library::CleanupListing loadListing() {
    try {
      return cleanup::cleanupListing(scan_.cleanupPlaces, scan_.libraryId);
    } catch (const std::exception&) {
      return {};  // clean-ups are searched when they can be listed; their absence only hides them
    }
  }

  // The index entries to search when the index covers the whole library, else std::nullopt.
  std::optional<std::vector<library::IndexEntry>> wholeIndex() {
    std::string loadError;
    // When the index cannot be loaded, the scan is not given up: it falls back to walking the
    // disk.
    const auto index = library::IndexCache::shared().get(scan_.libraryId, scan_.root, &loadError);
    if (!loadError.empty()) {
      tell(callbacks_.log, warning("Could not consult search index; falling back to full scan: " + loadError));
      return std::nullopt;
    }
    const auto entries = index->snapshot();
    if (entries.empty()) return std::nullopt;
    // The Index phase is reported before the folder counts are checked, so it may be followed by a
    // walk.
    report([](ScanProgress& progress) { progress = {1, 1, SearchPhase::Index, true}; });
    const auto counts = library::readFolderCounts(scan_.root);
    // Folder counts that are missing or incomplete mean the index may not be whole.
    if (!counts || !counts->complete) return std::nullopt;
    std::vector<library::IndexEntry> kept;
    for (const auto& [hash, entry] : entries) {
      // A single entry without a path rejects the whole index.
      if (entry.relativePath.empty()) return std::nullopt;
      if (insideChosen(entry.relativePath, scan_.subfolders)) kept.push_back(entry);
    }
    return kept;
  }

  void searchIndexed(const std::vector<library::IndexEntry>& entries) {
    // A capacity of one more than the number of entries lets every put succeed without waiting
    // while no worker has started yet, and stays at least 1 when no entries are kept.
    DocumentFeed feed(entries.size() + 1);
    for (const auto& entry : entries) feed.put({entry.fileName, entry.relativePath}, stop_);
    // Closing before the workers start lets each worker finish as soon as the queue is drained.
    feed.close();
    report([&](ScanProgress& progress) { progress = {0, static_cast<std::int64_t>(entries.size()), SearchPhase::Scan, true}; });
    runWorkers(feed, kIndexWorkers, [] {});
  }

  void searchWalked() {
    report([](ScanProgress& progress) { progress = {0, 0, SearchPhase::Scan, false}; });
    DocumentFeed feed(kWalkQueueLength);
    // The walk runs on the calling thread and fills the feed while the workers empty it; the queue
    // length bounds how far the walk can run ahead.
    runWorkers(feed, kWalkWorkers, [&] { walkInto(feed); });
  }

  void walkInto(DocumentFeed& feed) {
    const auto visit = [&](const library::WalkedPdf& pdf) {
      // A closed or stopped feed ends the walk through this exception, which is caught below.
      if (!feed.put({pdf.name, pdf.relativePath}, stop_)) throw util::CancelledError();
      // The total grows with each document found and is never less than the number already
      // scanned, since workers run ahead of the count.
      report([](ScanProgress& progress) { progress.totalDocs = std::max(progress.totalDocs + 1, progress.scanned); });
    };
    const library::WalkCallbacks walkCallbacks{{}, [this](const std::string& message) { tell(callbacks_.log, warning(message)); }};
    try {
      if (scan_.subfolders.empty()) {
        library::walkPdfs(scan_.root, visit, walkCallbacks, stop_);
      } else {
        for (const std::string& subfolder : outermost(scan_.subfolders)) {
          library::walkPdfs(scan_.root, visit, walkCallbacks, stop_, subfolder);
        }
      }
    } catch (const util::CancelledError&) {
      // stopped: the workers see the same token
    } catch (const std::exception& failure) {
      tell(callbacks_.log, warning(std::string("Source iterator failed: ") + failure.what()));
    }
    // The feed is closed after success, cancellation and failure alike; otherwise the workers
    // would wait in take until a stop.
    feed.close();
  }

  // Runs `workers` threads over the feed while `produce` fills it on the calling thread.
  template <typename Produce>
  void runWorkers(DocumentFeed& feed, int workers, Produce produce) {
    // The jthreads join when `threads` goes out of scope after `produce` returns or throws, so
    // runWorkers returns only when every worker has finished. The lambdas hold `feed` by
    // reference, which this join keeps valid.
    std::vector<std::jthread> threads;
    for (int i = 0; i < workers; ++i) threads.emplace_back([&] { work(feed); });
    produce();
  }

  void work(DocumentFeed& feed) {
    while (auto document = feed.take(stop_)) {
      try {
        processDocument(*document);
      } catch (const std::exception& failure) {
        // A failing document is logged, and the worker moves on to the next one.
        tell(callbacks_.log, warning(std::string("Worker iteration failed: ") + failure.what()));
      }
      // Documents that failed or gave no text are counted as scanned too.
      report([](ScanProgress& progress) {
        ++progress.scanned;
        progress.totalDocs = std::max(progress.totalDocs, progress.scanned);
      });
    }
  }

  std::optional<library::DocumentText> readText(const DocumentRef& document) {
    try {
      return library::documentTextForSearching({scan_.workingFolder, scan_.libraryId, scan_.root},
                                               document.relativePath, stop_);
    } catch (const library::PdfTooLargeError& failure) {
      tell(callbacks_.log, warning("Skipping " + document.relativePath + ": " + failure.what()));
    } catch (const util::CancelledError&) {
      // stopped while extracting: the document yields nothing
    } catch (const std::exception& failure) {
      tell(callbacks_.log, warning("Could not extract " + document.relativePath + ": " + failure.what()));
    }
    return std::nullopt;
  }

  // Text pages are searched first, then every cleaned page the listing has for this document's
  // hash. A cleaned page takes its size from the text page with the same number, or 0 when that
  // page is absent.
  void processDocument(const DocumentRef& ref) {
    const auto text = readText(ref);
    if (!text) return;
    const SearchedDocument document{scan_.libraryId, text->docHash, ref.fileName, ref.relativePath};
    for (const auto& page : text->pages) {
      hand(document, page.pageNumber, ResultSource::Ocr, page.viewportWidth, page.viewportHeight, page.text);
    }
    const auto cleaned = listing_.find(text->docHash);
    if (cleaned == listing_.end()) return;
    // A single try around the loop means one failing clean-up stops the remaining clean-ups of
    // this document.
    try {
      for (const int pageNumber : cleaned->second) {
        const auto record = cleanup::loadPageCleanup(scan_.cleanupPlaces, text->docHash, pageNumber);
        if (!record) continue;
        const library::PageText* page = pageOf(*text, pageNumber);
        hand(document, pageNumber, ResultSource::Cleanup, page ? page->viewportWidth : 0,
             page ? page->viewportHeight : 0, record->cleanedText);
      }
    } catch (const std::exception& failure) {
      tell(callbacks_.log, warning("Could not load cleanups for " + ref.fileName + ": " + failure.what()));
    }
  }

  static const library::PageText* pageOf(const library::DocumentText& text, int pageNumber) {
    for (const auto& page : text.pages) {
      if (page.pageNumber == pageNumber) return &page;
    }
    return nullptr;
  }

  void hand(const SearchedDocument& document, int pageNumber, ResultSource source, double width, double height,
            const std::string& text) {
    // One searcher is shared by all workers, which call it at the same time.
    auto matches = scan_.searcher->search(text, scan_.withContext);
    if (matches.empty()) return;
    callbacks_.hits({document, pageNumber, source, width, height, std::move(matches)});
  }

  template <typename Change>
  void report(Change change) {
    // The mutex serialises both the change and the callback, so progress arrives one call at a
    // time and in a consistent state. A slow callback therefore delays every worker that reports.
    const std::lock_guard lock(progressMutex_);
    change(progress_);
    if (callbacks_.progress) callbacks_.progress(progress_);
  }

  // Borrowed from scanLibrary's caller and must outlive the scan.
  const LibraryScan& scan_;
  const ScanCallbacks& callbacks_;
  std::stop_token stop_;
  library::CleanupListing listing_;
  std::mutex progressMutex_;
  ScanProgress progress_;  // guarded by progressMutex_
};

}  // namespace

const char* phaseName(SearchPhase phase) { return phase == SearchPhase::Index ? "index" : "scan"; }

bool scanLibrary(const LibraryScan& scan, const ScanCallbacks& callbacks, std::stop_token stop) {
  // The Scan lives only for this call, so its references to `scan` and `callbacks` need last only
  // as long as the call.
  return Scan(scan, callbacks, std::move(stop)).run();
}

}  // namespace quillmark::search
