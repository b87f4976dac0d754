#pragma once
// TimeTracker: how long pages take, so a page far slower than the rest can be reported. The
// hard time-out of a page request is fixed; the tracker hands it out so a test can shorten it.

#include <chrono>
#include <deque>
#include <mutex>

namespace quillmark::processing {

class TimeTracker {
public:
  static constexpr std::size_t kWindow = 20;            // durations kept for the average
  static constexpr long long kMinThresholdMs = 60000;   // never an outlier below this
  static constexpr long long kHardTimeoutMs = 300000;   // also on the retry
  static constexpr double kOutlierMultiplier = 3;
  static constexpr std::size_t kMinSamples = 3;

  explicit TimeTracker(long long hardTimeoutMs = kHardTimeoutMs) : hardTimeoutMs_(hardTimeoutMs) {}

  // All members are thread-safe.
  void recordCompletion(long long durationMs);
  // False with fewer than 3 durations; else above 3 x the average and above 60000 ms.
  bool isSlowOutlier(long long durationMs) const;
  long long getHardTimeoutMs() const { return hardTimeoutMs_; }
  double getAverageMs() const;

private:
  mutable std::mutex mutex_;
  std::deque<long long> responseTimes_;  // guarded by mutex_
  double rollingAverage_ = 0;            // guarded by mutex_
  long long hardTimeoutMs_;
};

}  // namespace quillmark::processing
