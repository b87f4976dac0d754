#pragma once
// Count and build runs in the background, for the desktop app: each run on a thread of its
// own, one run per library at a time (starting one aborts the one running), progress to one
// listener shared by every window and messages to the log of the window that started it.

#include "core/library/library_context.hpp"
#include "core/library/library_folder.hpp"
#include "core/library/library_progress.hpp"
#include "core/library/rescan_library.hpp"

#include <filesystem>
#include <functional>
#include <list>
#include <mutex>
#include <string>
#include <thread>

namespace quillmark::library {

struct LibraryJobListener {
  // Progress of a running count or build, at most every 100 ms.
  std::function<void(const std::string& id, const LibraryProgress& progress)> progress;
  // The run ended, however it ended; the registry may have new counts.
  std::function<void(const std::string& id)> ended;
};

class LibraryJobs {
public:
  explicit LibraryJobs(LibraryJobListener listener) : listener_(std::move(listener)) {}
  // Aborts every run and waits for it.
  ~LibraryJobs();
  LibraryJobs(const LibraryJobs&) = delete;
  LibraryJobs& operator=(const LibraryJobs&) = delete;

  // Build search cache. Without read permission logs "Permission needed to read "{name}".
  // Click Build cache again to grant access."; failures log "Indexing failed: {reason}".
  void startBuild(const LibraryContext& context, const std::string& id);
  // A count after adding (failures log "Count failed: {reason}") or a rescan (without
  // permission "Permission needed to scan "{name}". Click Rescan again to grant access.";
  // failures "Rescan failed: {reason}").
  void startCount(const LibraryContext& context, const std::string& id, CountReason reason);
  // Aborts the library's run and waits for it to end.
  void cancel(const std::string& id);

private:
  // What a run says when the folder cannot be read ("{permissionNeeded}"{name}"{permissionAdvice}")
  // and when it fails ("{failed}{reason}").
  struct RunTexts {
    std::string permissionNeeded;
    std::string permissionAdvice;
    std::string failed;
  };
  using RunBody = std::function<void(const LibraryFolder& library, const std::filesystem::path& root, std::stop_token)>;

  // Runs `body` on a thread of its own as the library's one run, once the library is found and
  // its folder can be read; tells the listener when it ended.
  void startRun(const LibraryContext& context, const std::string& id, RunTexts texts, RunBody body);
  void start(std::function<void(std::stop_token)> work);
  void reap();

  LibraryJobListener listener_;
  std::mutex mutex_;
  struct Job {
    std::jthread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::list<Job> jobs_;  // guarded by mutex_
};

}  // namespace quillmark::library
