#pragma once
// The stop signal of one page request: the run-wide signal joined with a hard time-out, so a
// request that hangs is given up (and retried at the end) without stopping the run.

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>
#include <thread>

namespace quillmark::processing {

class RequestSignal {
public:
  RequestSignal(std::stop_token run, std::chrono::milliseconds timeout);
  // Stops the timer; never throws.
  ~RequestSignal();
  RequestSignal(const RequestSignal&) = delete;
  RequestSignal& operator=(const RequestSignal&) = delete;

  std::stop_token token() const { return source_.get_token(); }
  // True once the time-out has fired (not for a run-wide stop).
  bool timedOut() const { return timedOut_.load(); }

private:
  std::stop_source source_;
  std::atomic<bool> timedOut_{false};
  std::optional<std::stop_callback<std::function<void()>>> onRunStop_;
  std::jthread timer_;
};

}  // namespace quillmark::processing
