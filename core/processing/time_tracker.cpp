/*
 * Keeps the last 20 page durations under one mutex, recomputes their mean on every completion, and
 * compares a new duration against that mean to decide whether it is a slow outlier.
 */
#include "core/processing/time_tracker.hpp"

#include <numeric>

namespace quillmark::processing {

void TimeTracker::recordCompletion(long long durationMs) {
  std::lock_guard lock(mutex_);
  responseTimes_.push_back(durationMs);
  // Adding the 21st duration drops the oldest one, so the average never covers more than kWindow
  // durations.
  if (responseTimes_.size() > kWindow) responseTimes_.pop_front();
  const double sum = std::accumulate(responseTimes_.begin(), responseTimes_.end(), 0.0);
  rollingAverage_ = sum / static_cast<double>(responseTimes_.size());
}

bool TimeTracker::isSlowOutlier(long long durationMs) const {
  std::lock_guard lock(mutex_);
  if (responseTimes_.size() < kMinSamples) return false;
  const auto duration = static_cast<double>(durationMs);
  // Both limits must pass: with an average of 10000 ms, a 40000 ms page exceeds 3 x the average
  // but not the 60000 ms floor, so it is not an outlier.
  return duration > kOutlierMultiplier * rollingAverage_ && durationMs > kMinThresholdMs;
}

double TimeTracker::getAverageMs() const {
  std::lock_guard lock(mutex_);
  return rollingAverage_;
}

}  // namespace quillmark::processing
