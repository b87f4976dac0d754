#pragma once
// ProgressBatcher: workers report pages here, and the window hears about them at most every
// 500 ms in one update, so a fast run does not flood the interface. Routine log lines beyond
// ten per flush are dropped; warnings and errors always pass.

#include "core/processing/log_entry.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quillmark::processing {

// A change of one queue document: `id` and the fields that change (status, error,
// transcription, thumbnail, pageCount, ...).
struct QueueChange {
  std::string id;
  nlohmann::ordered_json fields = nlohmann::ordered_json::object();
};

struct ProgressDelta {
  int completed = 0;
  int failed = 0;
  int versionsCompleted = 0;
  double cost = 0;
  std::vector<LogEntry> logs;                    // stamped
  std::vector<nlohmann::ordered_json> results;  // page records, in finishing order
  // The page the window shows as being worked on, when it changed: the latest page started of
  // those still in flight; empty when none is.
  std::optional<std::string> currentFile;
  std::vector<QueueChange> queueChanges;         // in order

  bool empty() const;
};

class ProgressBatcher {
public:
  static constexpr std::chrono::milliseconds kFlushInterval{500};
  static constexpr std::size_t kRoutineLogsPerFlush = 10;

  using Sink = std::function<void(ProgressDelta)>;

  // `sink` receives each flush on the batcher's timer thread or on the caller of flush(),
  // never two at once and always in order.
  explicit ProgressBatcher(Sink sink, std::chrono::milliseconds interval = kFlushInterval);
  // Disposes.
  ~ProgressBatcher();
  ProgressBatcher(const ProgressBatcher&) = delete;
  ProgressBatcher& operator=(const ProgressBatcher&) = delete;

  // All adds are thread-safe and schedule a flush.
  void addCompletion(std::optional<double> cost = std::nullopt);
  void addVersionCompletion(std::optional<double> cost = std::nullopt);
  void addFailure(int count = 1);
  void addLog(LogEntry entry);
  void addResult(nlohmann::ordered_json record);
  // A page (or a page's version) is worked on from pageStarted until pageSettled, however it
  // ends; `name` is what the window shows for it.
  void pageStarted(std::string name);
  void pageSettled(const std::string& name);
  void addQueueChange(QueueChange change);

  void flush();
  // Flushes and stops the timer; later adds are flushed by an explicit flush() only.
  void dispose();

private:
  using Clock = std::chrono::steady_clock;
  void scheduleLocked();
  void timerLoop(std::stop_token stop);

  Sink sink_;
  std::chrono::milliseconds interval_;
  std::mutex flushMutex_;  // orders the calls of sink_
  std::mutex mutex_;
  std::condition_variable_any wake_;
  ProgressDelta pending_;                             // guarded by mutex_
  std::vector<std::string> inFlight_;                 // guarded by mutex_, in starting order
  std::optional<Clock::time_point> flushDue_;         // guarded by mutex_
  Clock::time_point lastFlush_ = Clock::now();        // guarded by mutex_
  bool disposed_ = false;                             // guarded by mutex_
  std::jthread timer_;
};

}  // namespace quillmark::processing
