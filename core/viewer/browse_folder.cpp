/*
 * Lists one library folder for the browser in three steps that each report through the listener in
 * order. First the subpath is resolved under the root and the subfolders are sent. Then the
 * directory is walked and its PDFs are sent in batches. Last, page counts are read by worker
 * threads and sent by the calling thread. A fired stop token ends the walk or the counting with
 * util::CancelledError.
 */
#include "core/viewer/browse_folder.hpp"

#include "core/library/doc_hash.hpp"
#include "core/library/library_paths.hpp"
#include "core/library/pdf_walk.hpp"
#include "core/util/error.hpp"
#include "core/util/natural_order.hpp"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace quillmark::viewer {
namespace {

namespace fs = std::filesystem;
// Longest wait for page counts before the listing thread checks the stop token again.
constexpr std::chrono::milliseconds kStopPoll{50};

std::string joined(const std::string& parent, const std::string& name) {
  return parent.empty() ? name : parent + "/" + name;
}

// The folder inside the library; never outside it ("..", absolute or empty steps).
fs::path folderOf(const BrowseRequest& request) {
  // Missing folders and rejected steps both give the same "not found" error, so the two cannot be
  // told apart.
  const auto notFound = [&request] {
    return util::Error(util::ErrorKind::Invalid, "Folder \"" + request.subpath + "\" not found in library.");
  };
  fs::path folder = request.root;
  std::size_t start = 0;
  // Splits on '/'; `start <= size` lets a trailing slash produce one final empty step. For "a/b"
  // the steps are "a" (start becomes 2) and "b" (start becomes 4, which ends the loop); "a/"
  // yields "a" and then "", which is rejected.
  while (!request.subpath.empty() && start <= request.subpath.size()) {
    const std::size_t slash = std::min(request.subpath.find('/', start), request.subpath.size());
    const std::string step = request.subpath.substr(start, slash - start);
    if (step.empty() || step == "." || step == ".." || step.find('\\') != std::string::npos) throw notFound();
    folder /= step;
    start = slash + 1;
  }
  std::error_code error;
  // A stat error counts as not a directory.
  if (!fs::is_directory(folder, error)) throw notFound();
  return folder;
}

void checkStop(const std::stop_token& stop) {
  if (stop.stop_requested()) throw util::CancelledError();
}

std::vector<BrowseFile> walkFiles(const fs::path& folder, const BrowseRequest& request, const BrowseListener& listener,
                                  const std::stop_token& stop) {
  std::vector<BrowseFile> all;
  std::vector<BrowseFile> batch;
  std::error_code error;
  // An error opening or advancing the iterator ends the walk quietly; the files found so far are
  // still reported.
  for (fs::directory_iterator entries(folder, error); !error && entries != fs::directory_iterator();
       entries.increment(error)) {
    checkStop(stop);
    const std::string name = entries->path().filename().string();
    std::error_code statError;
    // Skips dot names, names that are not library PDFs and anything that is not a regular file.
    // `name.front()` is safe because directory entries never have empty names.
    if (name.front() == '.' || !library::isLibraryPdfName(name) || !entries->is_regular_file(statError)) continue;
    const auto size = entries->file_size(statError);
    const auto time = entries->last_write_time(statError);
    // One stat error marks the entry unreadable, and it is left out.
    if (statError) continue;
    BrowseFile file{name, joined(request.subpath, name), {}, static_cast<std::int64_t>(size),
                    library::modificationTimeMs(time)};
    file.docHash = library::docHashOf(file.relativePath);
    // Each file is kept twice: in `batch` for the next listener call and in `all` for the page
    // counts.
    batch.push_back(file);
    all.push_back(std::move(file));
    if (batch.size() == kFilesBatch) {
      listener.files(batch, static_cast<std::int64_t>(all.size()), false);
      batch.clear();
    }
  }
  // Always called, even with an empty batch, so the listener sees `finished` exactly once.
  listener.files(batch, static_cast<std::int64_t>(all.size()), true);
  return all;
}

// Eight workers read the counts; the listing thread hands them on in batches.
void readPageCounts(const BrowseRequest& request, const std::vector<BrowseFile>& files, const BrowseListener& listener,
                    const std::stop_token& stop) {
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<PageCount> ready;  // guarded by mutex
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> done{0};
  // The index is asked for once, before any worker starts, and shared by all of them.
  const auto index = request.index ? request.index() : nullptr;
  {
    std::vector<std::jthread> workers;
    const int count = std::min<int>(kPageCountWorkers, static_cast<int>(files.size()));
    for (int i = 0; i < count; ++i) {
      workers.emplace_back([&] {
        // Workers claim positions from the shared counter, so each file is counted once and the
        // order of results is whatever finishes first.
        for (std::size_t position = next++; position < files.size() && !stop.stop_requested(); position = next++) {
          PageCount counted{files[position].docHash, std::nullopt};
          try {
            // `index` may be null here; cachedTextPages then falls back to the cache.
            counted.textPages = cachedTextPages(request, index.get(), files[position]);
          } catch (const std::exception&) {
            // A record that cannot be read counts as never cached, as readDocumentText treats it.
          }
          const std::lock_guard lock(mutex);
          ready.push_back(std::move(counted));
          ++done;
          arrived.notify_one();
        }
      });
    }
    std::size_t handed = 0;
    // Leaves when every result has been handed on or the stop fires. Results still queued at that
    // moment are not sent.
    while (handed < files.size() && !stop.stop_requested()) {
      std::vector<PageCount> batch;
      {
        std::unique_lock lock(mutex);
        // Timed, so a stop is seen without a notification from the stop's side.
        arrived.wait_for(lock, kStopPoll, [&] { return ready.size() >= kPageCountsBatch || done == files.size(); });
        batch.swap(ready);
      }
      handed += batch.size();
      if (!batch.empty()) listener.pageCounts(batch, static_cast<std::int64_t>(handed), static_cast<std::int64_t>(files.size()));
    }
  }
  // Reached after the workers stopped, so a cancellation is reported only once no thread is still
  // running.
  checkStop(stop);
  // With no files no batch was sent, so one empty call tells the listener the counts are complete.
  if (files.empty()) listener.pageCounts({}, 0, 0);
}

}  // namespace

std::vector<BrowseSubfolder> listBrowseSubfolders(const BrowseRequest& request) {
  std::vector<std::string> names = library::listSubfolders(folderOf(request));
  std::erase_if(names, [&request](const std::string& name) {
    // The cache folder is hidden only at the library root; a subfolder of the same name deeper
    // down is listed.
    return request.subpath.empty() && name == library::kCacheFolderName;
  });
  const util::NaturalOrder order;
  std::sort(names.begin(), names.end(), [&order](const auto& a, const auto& b) { return order.less(a, b); });
  std::vector<BrowseSubfolder> subfolders;
  for (const std::string& name : names) {
    BrowseSubfolder subfolder{name, joined(request.subpath, name), std::nullopt};
    if (request.folderCounts) {
      const auto count = request.folderCounts->counts.find(subfolder.subpath);
      // A subfolder missing from the stored counts keeps an unknown count rather than zero.
      if (count != request.folderCounts->counts.end()) subfolder.pdfCount = count->second;
    }
    subfolders.push_back(std::move(subfolder));
  }
  return subfolders;
}

void browseFolder(const BrowseRequest& request, const BrowseListener& listener, std::stop_token stop) {
  const fs::path folder = folderOf(request);
  listener.subfolders(listBrowseSubfolders(request));
  const std::vector<BrowseFile> files = walkFiles(folder, request, listener, stop);
  readPageCounts(request, files, listener, stop);
}

std::optional<int> cachedTextPages(const BrowseRequest& request, const library::LibraryIndex* index,
                                   const BrowseFile& file) {
  if (index) {
    const auto entry = index->find(file.docHash);
    // The index entry is trusted only when path, size and modification time all match the file on
    // disk; otherwise the cached text record decides.
    if (entry && entry->relativePath == file.relativePath && entry->size == file.size &&
        entry->lastModified == file.lastModified) {
      return entry->textPages;
    }
  }
  const auto record = library::readDocumentText(request.cache, file.docHash);
  // No cached record means the file was never indexed, reported as nullopt.
  if (!record) return std::nullopt;
  return library::indexEntryOf(*record).textPages;
}

}  // namespace quillmark::viewer
