#include "core/processing/concurrency_limiter.hpp"

#include "core/util/error.hpp"

#include <algorithm>
#include <string>
#include <utility>

namespace quillmark::processing {
namespace {

void checkLimit(std::optional<int> limit) {
  if (limit && *limit < 1) {
    throw util::Error(util::ErrorKind::Invalid,
                      "Concurrency limit must be a whole number of at least 1, got " + std::to_string(*limit));
  }
}

}  // namespace

ConcurrencyLimiter::ConcurrencyLimiter(std::optional<int> limit) : limit_(limit) { checkLimit(limit); }

ConcurrencyLimiter::~ConcurrencyLimiter() {
  clearQueue();
  try {
    waitIdle();
  } catch (...) {
    // An escaped job error nobody asked for any more; the jobs have ended, which is what matters.
  }
}

bool ConcurrencyLimiter::mayStartLocked() const {
  return !limit_ || runnerCount_ < static_cast<std::size_t>(*limit_);
}

void ConcurrencyLimiter::startRunnerLocked() {
  ++runnerCount_;
  runners_.emplace_back([this] { runJobs(); });
}

void ConcurrencyLimiter::schedule(Job job) {
  reapFinishedRunners();
  std::lock_guard lock(mutex_);
  pending_.push_back(std::move(job));
  if (mayStartLocked()) startRunnerLocked();
  changed_.notify_all();
}

void ConcurrencyLimiter::setLimit(std::optional<int> limit) {
  checkLimit(limit);
  std::lock_guard lock(mutex_);
  limit_ = limit;
  // A raised limit starts runners for jobs that were waiting for room.
  for (std::size_t started = 0; started < pending_.size() && mayStartLocked(); ++started) {
    startRunnerLocked();
  }
}

// Each runner counts against the limit while it lives and takes jobs from the front as long
// as the limit still has room for it, so a lowered limit shrinks the pool as runners finish.
void ConcurrencyLimiter::runJobs() {
  std::unique_lock lock(mutex_);
  while (!pending_.empty() && (!limit_ || runnerCount_ <= static_cast<std::size_t>(*limit_))) {
    Job job = std::move(pending_.front());
    pending_.pop_front();
    ++running_;
    changed_.notify_all();
    lock.unlock();
    try {
      job();
    } catch (...) {
      lock.lock();
      if (!firstError_) firstError_ = std::current_exception();
      lock.unlock();
    }
    job = nullptr;  // the job's captures are released before the next one starts
    lock.lock();
    --running_;
  }
  --runnerCount_;
  finished_.push_back(std::this_thread::get_id());
  changed_.notify_all();
}

std::size_t ConcurrencyLimiter::clearQueue() {
  std::lock_guard lock(mutex_);
  const std::size_t dropped = pending_.size();
  pending_.clear();
  changed_.notify_all();
  return dropped;
}

std::size_t ConcurrencyLimiter::activeCount() const {
  std::lock_guard lock(mutex_);
  return running_;
}

std::size_t ConcurrencyLimiter::pendingCount() const {
  std::lock_guard lock(mutex_);
  return pending_.size();
}

void ConcurrencyLimiter::waitForRoom(std::size_t count) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [&] { return pending_.size() < count; });
}

// Runners that have returned are joined as new jobs arrive, so a long run does not collect
// thousands of finished threads.
void ConcurrencyLimiter::reapFinishedRunners() {
  std::vector<std::thread> done;
  {
    std::lock_guard lock(mutex_);
    for (const std::thread::id id : finished_) {
      const auto runner = std::find_if(runners_.begin(), runners_.end(),
                                       [&](const std::thread& thread) { return thread.get_id() == id; });
      if (runner == runners_.end()) continue;
      done.push_back(std::move(*runner));
      runners_.erase(runner);
    }
    finished_.clear();
  }
  for (std::thread& runner : done) runner.join();
}

void ConcurrencyLimiter::joinAllRunners() {
  std::vector<std::thread> all;
  {
    std::lock_guard lock(mutex_);
    all.swap(runners_);
    finished_.clear();
  }
  for (std::thread& runner : all) runner.join();
}

void ConcurrencyLimiter::waitIdle() {
  {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return runnerCount_ == 0 && pending_.empty(); });
  }
  joinAllRunners();
  std::exception_ptr error;
  {
    std::lock_guard lock(mutex_);
    error = std::exchange(firstError_, nullptr);
  }
  if (error) std::rethrow_exception(error);
}

}  // namespace quillmark::processing
