/*
 * Collects worker reports under one mutex into a pending ProgressDelta and hands them to the sink
 * from a timer thread. Each add updates pending_ and calls scheduleLocked, which sets a due time
 * and wakes timerLoop. The loop sleeps until that time and calls flush, which swaps pending_ out,
 * clears the due time and calls the sink outside mutex_ but under flushMutex_. dispose stops the
 * timer and flushes what is left.
 */
#include "core/processing/progress_batcher.hpp"

#include <algorithm>
#include <utility>

namespace quillmark::processing {

// A set currentFile counts even when it is an empty string, so a change to "no page in flight"
// still gets flushed.
bool ProgressDelta::empty() const {
  return completed == 0 && failed == 0 && versionsCompleted == 0 && cost == 0 && logs.empty() &&
         results.empty() && !currentFile && queueChanges.empty();
}

ProgressBatcher::ProgressBatcher(Sink sink, std::chrono::milliseconds interval)
    : sink_(std::move(sink)), interval_(interval), timer_([this](std::stop_token stop) { timerLoop(stop); }) {}

ProgressBatcher::~ProgressBatcher() { dispose(); }

// A flush is due `interval` after the last one; an add after a quiet spell flushes at once.
void ProgressBatcher::scheduleLocked() {
  if (disposed_ || flushDue_) return;
  // With the last flush at 0 ms and a 500 ms interval, an add at 200 ms is due at 500 ms, while an
  // add at 2000 ms is due at once; a due time already set is left alone.
  flushDue_ = std::max(Clock::now(), lastFlush_ + interval_);
  wake_.notify_all();
}

void ProgressBatcher::addCompletion(std::optional<double> cost) {
  std::lock_guard lock(mutex_);
  ++pending_.completed;
  pending_.cost += cost.value_or(0);
  scheduleLocked();
}

void ProgressBatcher::addVersionCompletion(std::optional<double> cost) {
  std::lock_guard lock(mutex_);
  ++pending_.versionsCompleted;
  pending_.cost += cost.value_or(0);
  scheduleLocked();
}

void ProgressBatcher::addFailure(int count) {
  std::lock_guard lock(mutex_);
  pending_.failed += count;
  scheduleLocked();
}

void ProgressBatcher::addLog(LogEntry entry) {
  std::lock_guard lock(mutex_);
  // Any level other than "warning" and "error" is routine.
  const bool routine = entry.level != "warning" && entry.level != "error";
  // The cap counts every pending log, warnings included, so ten pending warnings also shut out
  // routine lines until the next flush.
  if (routine && pending_.logs.size() >= kRoutineLogsPerFlush) return;
  pending_.logs.push_back(stamped(std::move(entry)));
  scheduleLocked();
}

void ProgressBatcher::addResult(nlohmann::ordered_json record) {
  std::lock_guard lock(mutex_);
  pending_.results.push_back(std::move(record));
  scheduleLocked();
}

void ProgressBatcher::pageStarted(std::string name) {
  std::lock_guard lock(mutex_);
  inFlight_.push_back(name);
  pending_.currentFile = std::move(name);
  scheduleLocked();
}

// A finished page stops being shown as worked on: the window names the latest page still in
// flight instead, or none, rather than a page that is done.
void ProgressBatcher::pageSettled(const std::string& name) {
  std::lock_guard lock(mutex_);
  const auto settled = std::find(inFlight_.begin(), inFlight_.end(), name);
  // An unknown name or a second settle of the same name changes nothing; with two equal names in
  // flight, one settle takes out only the earliest.
  if (settled == inFlight_.end()) return;
  inFlight_.erase(settled);
  // With A, B and C in flight, settling B shows C and then settling C shows A.
  pending_.currentFile = inFlight_.empty() ? std::string() : inFlight_.back();
  scheduleLocked();
}

void ProgressBatcher::addQueueChange(QueueChange change) {
  std::lock_guard lock(mutex_);
  pending_.queueChanges.push_back(std::move(change));
  scheduleLocked();
}

void ProgressBatcher::flush() {
  // flushMutex_ is held across the sink call, so two flushes reach the sink one after the other;
  // mutex_ is released first, so adds are not blocked meanwhile.
  std::lock_guard order(flushMutex_);
  ProgressDelta delta;
  {
    std::lock_guard lock(mutex_);
    delta = std::exchange(pending_, ProgressDelta{});
    flushDue_.reset();
    lastFlush_ = Clock::now();
  }
  // An empty delta never reaches the sink.
  if (!delta.empty()) sink_(std::move(delta));
}

void ProgressBatcher::timerLoop(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  while (!stop.stop_requested()) {
    if (!flushDue_) {
      // Sleeps until a flush is scheduled or a stop is requested.
      wake_.wait(lock, stop, [&] { return flushDue_.has_value(); });
      continue;
    }
    const Clock::time_point due = *flushDue_;
    // The predicate is always false, so this returns only at the due time or on a stop.
    wake_.wait_until(lock, stop, due, [] { return false; });
    if (stop.stop_requested()) break;
    // Checked again because an explicit flush may have cleared or moved the due time during the
    // sleep.
    if (flushDue_ && Clock::now() >= *flushDue_) {
      // flush takes mutex_ itself, so the loop's lock is released around it.
      lock.unlock();
      flush();
      lock.lock();
    }
  }
}

void ProgressBatcher::dispose() {
  {
    std::lock_guard lock(mutex_);
    // A second dispose returns here; disposed_ also keeps scheduleLocked from setting new due
    // times.
    if (disposed_) return;
    disposed_ = true;
  }
  timer_.request_stop();
  if (timer_.joinable()) timer_.join();
  // The final flush runs after the timer thread has stopped, so it cannot overlap a timer flush.
  flush();
}

}  // namespace quillmark::processing
