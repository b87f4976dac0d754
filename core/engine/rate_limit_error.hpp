#pragma once
// A provider said "too many requests". The page driver waits `retryAfterMs` and tries again,
// so the wait travels with the error instead of being parsed back out of its message.

#include "core/util/error.hpp"

#include <chrono>
#include <optional>
#include <string>

namespace quillmark::engine {

class RateLimitError : public util::Error {
public:
  static constexpr long long kDefaultRetryAfterMs = 60'000;

  RateLimitError(const std::string& message, long long retryAfterMs)
      : util::Error(util::ErrorKind::Provider, message, "RateLimit"), retryAfterMs_(retryAfterMs) {}

  long long retryAfterMs() const noexcept { return retryAfterMs_; }

private:
  long long retryAfterMs_;
};

// The wait a Retry-After header asks for: whole seconds ("30", "2.5" counts as 2) times 1000,
// or the time until an HTTP date (0 when it has passed). kDefaultRetryAfterMs when the header
// is absent or reads as neither.
long long retryAfterMs(const std::optional<std::string>& header,
                       std::chrono::system_clock::time_point now = std::chrono::system_clock::now());

}  // namespace quillmark::engine
