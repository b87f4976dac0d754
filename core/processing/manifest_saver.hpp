#pragma once
// ManifestSaver: the one writer of a running batch's manifest. Workers change the manifest in
// memory; it is written at most every 3 s and once more by flush(), so a run of thousands of
// pages does not rewrite the file thousands of times. Page records are written by the workers
// the moment a page finishes, so a manifest a little behind loses nothing (the batch list and
// resume derive completeness from the records).

#include "core/storage/records.hpp"

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace quillmark::processing {

class ManifestSaver {
public:
  static constexpr std::chrono::milliseconds kSaveInterval{3000};

  // Writes the manifest; throws on failure. The default is storage::saveRunManifest, which
  // keeps a name given to the batch while it runs.
  using Writer = std::function<void(const storage::BatchManifest&)>;

  ManifestSaver(std::filesystem::path workingFolder, storage::BatchManifest manifest,
                std::chrono::milliseconds interval = kSaveInterval, Writer writer = {});
  // Flushes.
  ~ManifestSaver();
  ManifestSaver(const ManifestSaver&) = delete;
  ManifestSaver& operator=(const ManifestSaver&) = delete;

  // Thread-safe. Sets the file's status (and error when given), names its transcription file
  // on "completed", recounts the stats and schedules a save. An unknown id changes nothing.
  void updateFileStatus(const std::string& fileId, const std::string& status,
                        const std::optional<std::string>& error = std::nullopt);
  void setPageCount(const std::string& fileId, int pageCount);

  // Saves now when there are unsaved changes. A failed save is logged (util/log) as "Failed to
  // save manifest:" and tried again at the next interval; flush itself never throws.
  void flush();
  storage::BatchManifest getManifest() const;
  // Successful writes so far.
  int writeCount() const;

private:
  using Clock = std::chrono::steady_clock;
  void markDirtyLocked();
  void timerLoop(std::stop_token stop);
  void save();

  std::filesystem::path workingFolder_;
  Writer writer_;
  std::chrono::milliseconds interval_;
  std::mutex saveMutex_;  // one save at a time
  mutable std::mutex mutex_;
  std::condition_variable_any wake_;
  storage::BatchManifest manifest_;             // guarded by mutex_
  bool dirty_ = false;                          // guarded by mutex_
  std::optional<Clock::time_point> saveDue_;    // guarded by mutex_
  int writes_ = 0;                              // guarded by mutex_
  std::jthread timer_;
};

}  // namespace quillmark::processing
