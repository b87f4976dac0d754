/*
 * Keeps a batch manifest in memory and writes it from a timer thread. Each change recounts the
 * stats and sets a save deadline when none is pending, and the timer sleeps until that deadline,
 * then calls save. Timer saves and flush share save, which writes a snapshot one writer at a time.
 */
#include "core/processing/manifest_saver.hpp"

#include "core/storage/batch_store.hpp"
#include "core/storage/iso_time.hpp"
#include "core/storage/layout.hpp"
#include "core/util/log.hpp"

#include <algorithm>
#include <utility>

namespace quillmark::processing {

ManifestSaver::ManifestSaver(std::filesystem::path workingFolder, storage::BatchManifest manifest,
                             std::chrono::milliseconds interval, Writer writer)
    : workingFolder_(std::move(workingFolder)),
      writer_(std::move(writer)),
      interval_(interval),
      manifest_(std::move(manifest)),
      timer_([this](std::stop_token stop) { timerLoop(stop); }) {
  if (!writer_) {
    writer_ = [folder = workingFolder_](const storage::BatchManifest& manifest) {
      storage::saveRunManifest(folder, manifest);
    };
  }
}

ManifestSaver::~ManifestSaver() {
  // The timer is stopped and joined before the final flush, so that last write cannot overlap a
  // timer save.
  timer_.request_stop();
  if (timer_.joinable()) timer_.join();
  flush();
}

void ManifestSaver::markDirtyLocked() {
  const auto& files = manifest_.files;
  manifest_.stats.completed = static_cast<int>(
      std::count_if(files.begin(), files.end(), [](const auto& file) { return file.status == "completed"; }));
  manifest_.stats.failed = static_cast<int>(
      std::count_if(files.begin(), files.end(), [](const auto& file) { return file.status == "error"; }));
  manifest_.updatedAt = storage::nowIso();
  dirty_ = true;
  // A pending deadline is kept, so a burst of changes shares one write: changes at 0, 1 and 2.5 s
  // are written together at 3 s.
  if (!saveDue_) {
    saveDue_ = Clock::now() + interval_;
    wake_.notify_all();
  }
}

void ManifestSaver::updateFileStatus(const std::string& fileId, const std::string& status,
                                     const std::optional<std::string>& error) {
  std::lock_guard lock(mutex_);
  const auto file = std::find_if(manifest_.files.begin(), manifest_.files.end(),
                                 [&](const storage::ManifestFile& candidate) { return candidate.id == fileId; });
  if (file == manifest_.files.end()) return;
  file->status = status;
  // Without a new error the old one stays, unless the status is completed.
  if (error) file->error = *error;
  if (status == "completed") {
    file->transcriptionFile = fileId + storage::kJsonExtension;
    // An error from an earlier attempt no longer describes the file.
    file->error.reset();
  }
  markDirtyLocked();
}

void ManifestSaver::setPageCount(const std::string& fileId, int pageCount) {
  std::lock_guard lock(mutex_);
  const auto file = std::find_if(manifest_.files.begin(), manifest_.files.end(),
                                 [&](const storage::ManifestFile& candidate) { return candidate.id == fileId; });
  if (file == manifest_.files.end() || file->pageCount == pageCount) return;
  file->pageCount = pageCount;
  markDirtyLocked();
}

void ManifestSaver::save() {
  std::lock_guard one(saveMutex_);
  storage::BatchManifest snapshot;
  {
    std::lock_guard lock(mutex_);
    // The deadline is cleared before the snapshot, so a change made during the write schedules a
    // fresh one.
    saveDue_.reset();
    if (!dirty_) return;
    snapshot = manifest_;
    dirty_ = false;
  }
  // The write runs outside mutex_, so workers can keep changing the manifest while it is being
  // written.
  try {
    writer_(snapshot);
    std::lock_guard lock(mutex_);
    ++writes_;
  } catch (const std::exception& failure) {
    util::logError(std::string("Failed to save manifest: ") + failure.what());
    std::lock_guard lock(mutex_);
    // The snapshot was not written, so the manifest is marked dirty again and tried again one
    // interval later.
    dirty_ = true;
    if (!saveDue_) saveDue_ = Clock::now() + interval_;
    wake_.notify_all();
  }
}

void ManifestSaver::flush() { save(); }

void ManifestSaver::timerLoop(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  while (!stop.stop_requested()) {
    if (!saveDue_) {
      wake_.wait(lock, stop, [&] { return saveDue_.has_value(); });
      continue;
    }
    const Clock::time_point due = *saveDue_;
    // With an always-false predicate this returns only at the deadline or on stop; notifications
    // do not cut the wait short.
    wake_.wait_until(lock, stop, due, [] { return false; });
    if (stop.stop_requested()) break;
    // A flush may have cleared or moved the deadline in the meantime, so only a deadline that has
    // passed triggers a save.
    if (saveDue_ && Clock::now() >= *saveDue_) {
      lock.unlock();
      save();
      lock.lock();
    }
  }
}

storage::BatchManifest ManifestSaver::getManifest() const {
  std::lock_guard lock(mutex_);
  return manifest_;
}

int ManifestSaver::writeCount() const {
  std::lock_guard lock(mutex_);
  return writes_;
}

}  // namespace quillmark::processing
