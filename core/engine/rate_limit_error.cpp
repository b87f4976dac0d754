#include "core/engine/rate_limit_error.hpp"

#include <curl/curl.h>

#include <cctype>
#include <limits>

namespace quillmark::engine {
namespace {

// The leading decimal integer of the text, as the header's seconds form is read leniently.
std::optional<long long> leadingSeconds(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  if (i == text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
  constexpr long long kLimit = std::numeric_limits<long long>::max() / 10'000;
  long long seconds = 0;
  for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
    seconds = seconds * 10 + (text[i] - '0');
    if (seconds > kLimit) return kLimit;
  }
  return seconds;
}

}  // namespace

long long retryAfterMs(const std::optional<std::string>& header,
                       std::chrono::system_clock::time_point now) {
  if (!header) return RateLimitError::kDefaultRetryAfterMs;
  if (const auto seconds = leadingSeconds(*header)) return *seconds * 1000;
  // libcurl's parser understands the three HTTP date forms.
  const time_t when = curl_getdate(header->c_str(), nullptr);
  if (when == -1) return RateLimitError::kDefaultRetryAfterMs;
  // The clock counts nanoseconds and overflows some 292 years away: a date centuries off is
  // counted in whole seconds instead.
  constexpr time_t kCenturySeconds = 100LL * 365 * 24 * 3600;
  const time_t nowSeconds = std::chrono::system_clock::to_time_t(now);
  if (when > nowSeconds + kCenturySeconds) return (static_cast<long long>(when) - nowSeconds) * 1000;
  if (when < nowSeconds - kCenturySeconds) return 0;
  const auto wait = std::chrono::system_clock::from_time_t(when) - now;
  const auto waitMs = std::chrono::duration_cast<std::chrono::milliseconds>(wait).count();
  return waitMs > 0 ? waitMs : 0;
}

}  // namespace quillmark::engine
