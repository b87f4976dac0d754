/*
 * Runs at most one run at a time on the session's own thread and keeps the window's run fields.
 * launch guards the single run with alive_ and resets the stop signal, pause and cancel before the
 * thread starts; startRun, startWork and resumeBatch all go through it. Every change passes
 * through publish, which applies fields to state_ and then calls the listener. Workers see pause
 * and cancel through state_ and the stop source.
 */
#include "core/processing/run_session.hpp"

#include "core/processing/live_run.hpp"
#include "core/processing/resume_run.hpp"
#include "core/storage/batch_store.hpp"
#include "core/util/error.hpp"
#include "core/util/log.hpp"

#include <utility>

namespace quillmark::processing {
RunSession::RunSession(RunListener listener) : listener_(std::move(listener)) {}

RunSession::~RunSession() {
  cancel();
  wait();
}

bool RunSession::launch(std::function<void()> body) {
  {
    std::lock_guard lock(mutex_);
    if (alive_) return false;
    alive_ = true;
    // Each run gets a fresh signal before its thread starts, so a cancel that arrives while
    // the run is still setting up is not lost.
    runStop_ = std::stop_source();
    state_.pauseProcessing = false;
    state_.cancelProcessing = false;
  }
  std::lock_guard threads(threadMutex_);
  // The previous run's thread may still be between clearing alive_ and returning, so it is joined
  // before a new thread is assigned; assigning over a joinable std::thread would terminate the
  // program.
  if (thread_.joinable()) thread_.join();
  thread_ = std::thread([this, body = std::move(body)] {
    try {
      body();
    } catch (const std::exception& failure) {
      // The run code ends its own paths; what reaches here could not even start (the lock
      // file of a resume, ...), and the window must not be left showing a live run.
      util::logError(util::kAppTag, std::string("run ended by an unexpected error: ") + failure.what());
      RunUpdate update;
      update.fields.isProcessing = false;
      update.fields.cancelProcessing = false;
      if (state().isProcessing) update.fields.activeTask.clear();
      update.logs.push_back(stamped(error(std::string("Processing failed: ") + failure.what())));
      publish(std::move(update));
    }
    std::lock_guard lock(mutex_);
    // alive_ is cleared last, after any failure update, so no new run can start before that update
    // is out.
    alive_ = false;
  });
  return true;
}

bool RunSession::startRun(LiveRunRequest request) {
  return launch([this, request = std::move(request)] { runLive(*this, request); });
}

bool RunSession::startWork(std::function<void()> body) { return launch(std::move(body)); }

std::future<bool> RunSession::resumeBatch(ResumeRequest request) {
  auto started = std::make_shared<std::promise<bool>>();
  std::future<bool> result = started->get_future();
  const bool launched = launch([this, request = std::move(request), started] {
    // answer sets the promise at most once, since a second set_value would throw; resumeFromDisk
    // may answer true once pages are scheduled, and any path leaving without an answer reports
    // false.
    bool answered = false;
    const auto answer = [&](bool ran) {
      if (answered) return;
      answered = true;
      started->set_value(ran);
    };
    try {
      resumeFromDisk(*this, request, answer);
    } catch (...) {
      answer(false);
      // Rethrown so launch's handler logs the failure and publishes the stopped state.
      throw;
    }
    answer(false);
  });
  if (!launched) started->set_value(false);
  return result;
}

void RunSession::wait() {
  std::lock_guard threads(threadMutex_);
  if (thread_.joinable()) thread_.join();
}

bool RunSession::runAlive() const {
  std::lock_guard lock(mutex_);
  return alive_;
}

void RunSession::sendTaskStatus(RunFields fields, TaskStatus status, LogEntry entry) {
  std::optional<ActiveTask> task = state().activeTask;
  if (task) task->status = status;
  if (task) fields.activeTask = *task;
  if (!task) fields.activeTask.clear();
  sendChange(std::move(fields), std::move(entry));
}

void RunSession::pause() {
  if (!runAlive()) return;
  RunFields fields;
  fields.pauseProcessing = true;
  sendTaskStatus(std::move(fields), TaskStatus::Paused, info("Processing paused"));
}

void RunSession::resume() {
  if (!runAlive()) return;
  RunFields fields;
  fields.pauseProcessing = false;
  sendTaskStatus(std::move(fields), TaskStatus::Processing, info("Processing resumed"));
}

void RunSession::cancel() {
  // The generation moves on every call, even with no live run or a cancel already pending.
  ++resumeGeneration_;
  {
    std::lock_guard lock(mutex_);
    if (!alive_ || state_.cancelProcessing) return;
    // The stop is requested under the lock, before cancelProcessing is published, so
    // cancelRequested sees it at once; a repeated cancel returns above without a second log line.
    runStop_.request_stop();
  }
  RunFields fields;
  fields.cancelProcessing = true;
  sendTaskStatus(std::move(fields), TaskStatus::Paused, warning("Cancelling processing..."));
}

bool RunSession::cancelRestoredTask(const std::filesystem::path& workingFolder, const std::string& batchId,
                                    const std::string& batchName) {
  ++resumeGeneration_;
  if (runAlive()) return false;
  RunFields cancelling;
  // The window sees cancelProcessing true while the batch is finalized, then one update clears it
  // and the task whatever the outcome.
  cancelling.cancelProcessing = true;
  setFields(std::move(cancelling));
  RunUpdate update;
  update.fields.activeTask.clear();
  update.fields.cancelProcessing = false;
  try {
    const auto finalized = storage::finalizeBatch(workingFolder, batchId);
    // A missing batch becomes an error so it is logged as a failed save; true is returned either
    // way.
    if (!finalized) throw util::Error(util::ErrorKind::Invalid, "Batch " + batchId + " not found");
    countManifestWrites(1);
    const std::optional<storage::BatchManifest> current = state().currentBatch;
    if (current && current->id == batchId) update.fields.currentBatch = *finalized;
    update.logs.push_back(stamped(info("Processing cancelled: " + batchName)));
  } catch (const std::exception& failure) {
    update.logs.push_back(stamped(error(std::string("Failed to save batch: ") + failure.what())));
  }
  publish(std::move(update));
  return true;
}

std::stop_token RunSession::runToken() const {
  std::lock_guard lock(mutex_);
  // Read under the lock because launch replaces runStop_ for each run.
  return runStop_.get_token();
}

bool RunSession::cancelRequested() const {
  std::lock_guard lock(mutex_);
  return state_.cancelProcessing || runStop_.stop_requested();
}

bool RunSession::waitWhilePaused(std::chrono::milliseconds step) {
  std::unique_lock lock(mutex_);
  const auto cancelled = [&] { return state_.cancelProcessing || runStop_.stop_requested(); };
  // Waits in steps because request_stop does not notify pauseChanged_, while field changes do
  // through applyFieldsLocked; the result is false whenever cancelled, even without a pause.
  while (state_.pauseProcessing && !cancelled()) {
    pauseChanged_.wait_for(lock, step, [&] { return !state_.pauseProcessing || cancelled(); });
  }
  return !cancelled();
}

void RunSession::applyFieldsLocked(const RunFields& fields) {
  state_.apply(fields);
  pauseChanged_.notify_all();
}

void RunSession::publish(RunUpdate update) {
  // sendMutex_ spans applying and the listener call, so listeners get updates in the order
  // applied; mutex_ is released first, so the listener may call state().
  std::lock_guard order(sendMutex_);
  {
    std::lock_guard lock(mutex_);
    applyFieldsLocked(update.fields);
  }
  if (listener_) listener_(update);
}

void RunSession::sendChange(RunFields fields, std::optional<LogEntry> entry) {
  RunUpdate update;
  update.fields = std::move(fields);
  if (entry) update.logs.push_back(stamped(std::move(*entry)));
  publish(std::move(update));
}

void RunSession::setFields(RunFields fields) { sendChange(std::move(fields)); }

void RunSession::log(LogEntry entry) { sendChange(RunFields{}, std::move(entry)); }

RunState RunSession::state() const {
  std::lock_guard lock(mutex_);
  return state_;
}

void RunSession::applyProgress(ProgressDelta delta) {
  RunUpdate update;
  {
    std::lock_guard lock(mutex_);
    // Counts go only to what exists; with no processingStats or activeTask that part is skipped,
    // yet results, logs and queue changes are still sent.
    if (ProcessingStats* stats = state_.processingStats ? &*state_.processingStats : nullptr) {
      stats->completed += delta.completed;
      stats->failed += delta.failed;
      stats->versionsCompleted += delta.versionsCompleted;
      if (delta.cost > 0) stats->totalCost += delta.cost;
      update.fields.processingStats = *stats;
    }
    if (ActiveTask* task = state_.activeTask ? &*state_.activeTask : nullptr) {
      task->progress.completed += delta.completed;
      task->progress.failed += delta.failed;
      task->progress.totalCost += delta.cost;
      // An empty currentFile clears the task's file and an absent one leaves it: "" gives nullopt,
      // "a.pdf" sets it.
      if (delta.currentFile) task->currentFile = delta.currentFile->empty() ? std::nullopt : delta.currentFile;
      update.fields.activeTask = *task;
    }
  }
  update.results = std::move(delta.results);
  update.logs = std::move(delta.logs);
  update.queue = std::move(delta.queueChanges);
  publish(std::move(update));
}

void RunSession::raiseTotal(int total) {
  RunFields fields;
  {
    std::lock_guard lock(mutex_);
    // Totals only rise: with a total of 10, raiseTotal(8) changes nothing and raiseTotal(12) sets
    // both to 12; an update is sent only when something changed.
    if (state_.processingStats && state_.processingStats->total < total) {
      state_.processingStats->total = total;
      fields.processingStats = *state_.processingStats;
    }
    if (state_.activeTask && state_.activeTask->progress.total < total) {
      state_.activeTask->progress.total = total;
      fields.activeTask = *state_.activeTask;
    }
  }
  if (fields.processingStats.changed() || fields.activeTask.changed()) setFields(std::move(fields));
}

void RunSession::growTotal(int extra) {
  if (extra == 0) return;
  int total = 0;
  {
    std::lock_guard lock(mutex_);
    // The new total comes from processingStats alone (0 without it): with stats total 10,
    // growTotal(3) raises both totals to 13.
    total = (state_.processingStats ? state_.processingStats->total : 0) + extra;
  }
  raiseTotal(total);
}

}  // namespace quillmark::processing
