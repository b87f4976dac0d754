#pragma once
// The waits of the page driver: how long a failed attempt waits before the next one, and
// waiting so that cancellation ends the wait at once.

#include "core/engine/transcribe_page.hpp"

#include <chrono>
#include <exception>
#include <optional>
#include <stop_token>

namespace quillmark::engine {

inline constexpr std::chrono::milliseconds kBackOffStep{1000};  // after failed attempt k: k steps
inline constexpr std::chrono::milliseconds kMaxRandomExtra{1000};

// The wait a rate-limit failure asks for: a RateLimitError's own (the provider's reply reader
// makes one also for a reply whose message speaks of a rate limit). Nothing for other failures.
std::optional<std::chrono::milliseconds> rateLimitWait(const std::exception& error);

// Waits `wait` plus the timing's random extra. Throws util::CancelledError ("Request aborted")
// when `stop` is requested before or during the wait.
void waitWithExtra(const DriverTiming& timing, std::chrono::milliseconds wait, std::stop_token stop);

// The message of a cancellation noticed by the driver itself rather than by a request.
inline constexpr const char* kRequestAborted = "Request aborted";

}  // namespace quillmark::engine
