#pragma once
// ConcurrencyLimiter: a first-in-first-out queue of jobs of which at most N run at once, each
// on a thread of the limiter. A job that ends (or throws) starts the next one. N may change
// while jobs run; lowering it lets running jobs finish and starts no new ones until fewer than
// N run.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace quillmark::processing {

class ConcurrencyLimiter {
public:
  using Job = std::function<void()>;

  // `limit`: a whole number of at least 1, or std::nullopt for no limit. Anything else throws
  // util::Error (Invalid).
  explicit ConcurrencyLimiter(std::optional<int> limit);
  // Drops the queue and waits for the running jobs.
  ~ConcurrencyLimiter();
  ConcurrencyLimiter(const ConcurrencyLimiter&) = delete;
  ConcurrencyLimiter& operator=(const ConcurrencyLimiter&) = delete;

  // Thread-safe. The job runs on a limiter thread; it should catch its own errors: the first
  // one that escapes is kept and rethrown by waitIdle.
  void schedule(Job job);
  // Same rule as the constructor.
  void setLimit(std::optional<int> limit);
  // Drops the jobs that have not started; returns how many were dropped.
  std::size_t clearQueue();

  std::size_t activeCount() const;
  std::size_t pendingCount() const;

  // Blocks until nothing runs and nothing waits (jobs scheduled meanwhile included), then
  // rethrows the first escaped error, if any.
  void waitIdle();
  // Blocks while `pendingCount()` is at least `count` (the bounded look-ahead of a producer).
  void waitForRoom(std::size_t count);

private:
  bool mayStartLocked() const;
  void startRunnerLocked();
  void runJobs();
  void reapFinishedRunners();
  void joinAllRunners();

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::optional<int> limit_;                // guarded by mutex_
  std::deque<Job> pending_;                 // guarded by mutex_
  std::size_t runnerCount_ = 0;             // guarded by mutex_; runners alive
  std::size_t running_ = 0;                 // guarded by mutex_; jobs inside job()
  std::vector<std::thread> runners_;        // guarded by mutex_
  std::vector<std::thread::id> finished_;   // guarded by mutex_; runners that have returned
  std::exception_ptr firstError_;           // guarded by mutex_
};

}  // namespace quillmark::processing
