/*
 * Forwards the run's stop to a private stop source and, from a timer thread, stops that source
 * once `timeout` passes, marking it as a time-out.
 */
#include "core/processing/request_signal.hpp"

#include <condition_variable>
#include <mutex>

namespace quillmark::processing {

RequestSignal::RequestSignal(std::stop_token run, std::chrono::milliseconds timeout) {
  onRunStop_.emplace(run, std::function<void()>([this] { source_.request_stop(); }));
  timer_ = std::jthread([this, timeout](std::stop_token finished) {
    std::mutex mutex;
    std::condition_variable_any never;
    std::unique_lock lock(mutex);
    // A predicate that is never true makes the wait end only on the destructor's stop or on the
    // time-out.
    never.wait_for(lock, finished, timeout, [] { return false; });
    if (finished.stop_requested() || source_.stop_requested()) return;
    timedOut_ = true;
    source_.request_stop();
  });
}

RequestSignal::~RequestSignal() {
  timer_.request_stop();
  if (timer_.joinable()) timer_.join();
  onRunStop_.reset();
}

}  // namespace quillmark::processing
