#pragma once
// RunSession: the run of one window (or of one quillmark-cli process). It keeps the run's
// store fields, runs at most one live run or resume at a time on a thread of its own, takes
// pause, resume and cancel from the window, and tells its listener about every change: at
// once for the run's own steps, at the batcher's pace for what the workers report.

#include "core/processing/log_entry.hpp"
#include "core/processing/progress_batcher.hpp"
#include "core/processing/run_request.hpp"
#include "core/processing/run_state.hpp"
#include "core/processing/run_update.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <future>
#include <mutex>
#include <stop_token>
#include <thread>

namespace quillmark::processing {

class RunSession {
public:
  explicit RunSession(RunListener listener = {});
  // Cancels a live run and waits for it.
  ~RunSession();
  RunSession(const RunSession&) = delete;
  RunSession& operator=(const RunSession&) = delete;

  // --- The window's operations (any thread) ---

  // Starts a live run on the session's thread. False, with nothing started, while a run is
  // alive.
  bool startRun(LiveRunRequest request);
  // Resumes a batch from disk on the session's thread. The future says whether the resume ran
  // (true as soon as its pages are scheduled) or could not start (false).
  std::future<bool> resumeBatch(ResumeRequest request);
  // Runs `body` on the session's thread as its run (another module's kind of run, such as a
  // send of provider batch jobs), with pause and cancel as for a live run. False, with
  // nothing started, while a run is alive.
  bool startWork(std::function<void()> body);
  void pause();
  void resume();
  // Cancels the live run: requests in flight are dropped, finished pages stay saved.
  void cancel();
  // Cancel of a task the window shows without a live run (a batch left unfinished when the
  // application last ran): the batch is finalized on disk as it stands. False when a run is
  // alive (use cancel()).
  bool cancelRestoredTask(const std::filesystem::path& workingFolder, const std::string& batchId,
                          const std::string& batchName);
  // Blocks until the run thread has ended.
  void wait();
  bool runAlive() const;
  // Times the runs of this session wrote their batch's manifest (creation, saves, finalize).
  int manifestWrites() const { return manifestWrites_.load(); }

  // The run fields of the window's store, as they stand.
  RunState state() const;

  // --- Used by the run code on the run thread and the worker threads ---

  // The run-wide stop signal, made afresh (with pause and cancel cleared) when a run starts.
  std::stop_token runToken() const;
  bool cancelRequested() const;
  // Waits in `step`s while paused. False when the run was cancelled meanwhile (or before).
  bool waitWhilePaused(std::chrono::milliseconds step);
  int resumeGeneration() const { return resumeGeneration_.load(); }

  // Sends `update` after taking its fields into the session's state.
  void publish(RunUpdate update);
  void setFields(RunFields fields);
  void log(LogEntry entry);
  // The batcher's sink: adds counts to processingStats and activeTask's progress.
  void applyProgress(ProgressDelta delta);
  // Raises the totals of processingStats and activeTask to `total` when it is larger; with
  // `grow`, adds it to them instead.
  void raiseTotal(int total);
  void growTotal(int extra);
  void countManifestWrites(int writes) { manifestWrites_ += writes; }

private:
  bool launch(std::function<void()> body);
  void applyFieldsLocked(const RunFields& fields);
  void sendChange(RunFields fields, std::optional<LogEntry> entry = std::nullopt);
  // Sets the task's status, when there is a task, and sends it with `fields`.
  void sendTaskStatus(RunFields fields, TaskStatus status, LogEntry entry);

  RunListener listener_;
  std::mutex sendMutex_;  // keeps updates in the order their changes were made
  mutable std::mutex mutex_;
  std::condition_variable_any pauseChanged_;
  RunState state_;                // guarded by mutex_
  std::stop_source runStop_;      // guarded by mutex_
  bool alive_ = false;            // guarded by mutex_
  std::atomic<int> resumeGeneration_{0};
  std::atomic<int> manifestWrites_{0};
  std::mutex threadMutex_;
  std::thread thread_;  // guarded by threadMutex_
};

}  // namespace quillmark::processing
