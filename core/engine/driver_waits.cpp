/*
 * Implements the driver's waits. realDriverTiming pairs a clock wait that a stop request cuts
 * short with a random extra of 0 to kMaxRandomExtra. waitWithExtra uses a timing's own functions
 * when it has them, and otherwise no extra and the clock wait.
 */
#include "core/engine/driver_waits.hpp"

#include "core/engine/rate_limit_error.hpp"
#include "core/util/error.hpp"

#include <condition_variable>
#include <mutex>
#include <random>

namespace quillmark::engine {
namespace {

bool waitOnClock(std::chrono::milliseconds wait, std::stop_token stop) {
  std::mutex mutex;
  std::condition_variable_any wakeUp;
  std::unique_lock lock(mutex);
  // Only a stop request wakes it early: the predicate is true exactly then.
  wakeUp.wait_for(lock, stop, wait, [] { return false; });
  // True means the whole wait passed, and false means a stop was requested.
  return !stop.stop_requested();
}

std::chrono::milliseconds uniformExtra() {
  // Each thread has its own generator, seeded once, so draws need no lock.
  thread_local std::mt19937 generator{std::random_device{}()};
  // Both bounds are inclusive: 0 to 1000 ms.
  std::uniform_int_distribution<long long> draw(0, kMaxRandomExtra.count());
  return std::chrono::milliseconds(draw(generator));
}

}  // namespace

DriverTiming realDriverTiming() { return {.wait = waitOnClock, .randomExtra = uniformExtra}; }

std::optional<std::chrono::milliseconds> rateLimitWait(const std::exception& error) {
  if (const auto* rateLimit = dynamic_cast<const RateLimitError*>(&error)) {
    return std::chrono::milliseconds(rateLimit->retryAfterMs());
  }
  return std::nullopt;
}

void waitWithExtra(const DriverTiming& timing, std::chrono::milliseconds wait, std::stop_token stop) {
  // A stop already requested throws before any wait or random draw.
  if (stop.stop_requested()) throw util::CancelledError(kRequestAborted);
  const std::chrono::milliseconds extra = timing.randomExtra ? timing.randomExtra() : std::chrono::milliseconds(0);
  const auto& waitFor = timing.wait ? timing.wait : realDriverTiming().wait;
  if (!waitFor(wait + extra, stop)) throw util::CancelledError(kRequestAborted);
}

}  // namespace quillmark::engine
