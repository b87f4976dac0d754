#pragma once
// The page driver: one page image in, one transcription out, however many requests that takes
// (retries with back-off, rate-limit waits, the fallback model, line positions when wanted,
// recovery from replies that stopped early). Runs, comparison versions and reprocessing in the
// editor all go through here.

#include "core/engine/model_settings.hpp"
#include "core/engine/provider_client.hpp"
#include "core/engine/stop_kind.hpp"

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>

namespace quillmark::engine {

// The parts of a provider's settings the driver uses. Callers that want a particular model
// (versions, reprocessing) replace `primaryModel`; the fallback stays the provider's.
struct ProviderSettings {
  std::string apiKey;
  std::string baseUrl;  // local server only
  ModelSettings primaryModel;
  ModelSettings fallbackModel;
  bool fallbackEnabled = false;
};

struct DriverResult {
  std::string text;
  std::optional<nlohmann::ordered_json> lines;  // line records, when asked for and returned
  std::string model;
  std::optional<double> cost;  // every request this page needed with that model
  std::optional<std::string> finishReason;
  std::optional<std::string> linesMissing;
  std::optional<StopKind> stoppedEarly;
  bool usedFallback = false;
};

// What the driver waits with and draws its random extra from. Tests replace both so that a
// back-off of seconds takes no time; `wait` must return early (false) when `stop` is requested.
struct DriverTiming {
  std::function<bool(std::chrono::milliseconds, std::stop_token)> wait;
  std::function<std::chrono::milliseconds()> randomExtra;  // 0 to 1000 ms
};

// Real waits on a condition variable and a uniform random extra.
DriverTiming realDriverTiming();

// A wait between two attempts at a page, told before it starts so that the user sees why the
// page does not move: the provider's rate limit (the time it asked for) or the back-off after
// another failure. `delay` leaves out the random extra of up to a second.
struct RetryWait {
  std::chrono::milliseconds delay{0};
  bool rateLimited = false;
  std::string reason;  // the failure that caused the wait
};

// "Waiting 20 s: the provider asked us to slow down", or after another failure "Waiting 2 s
// before trying again: {reason}"; seconds rounded up.
std::string retryWaitText(const RetryWait& wait);

struct PageTranscription {
  std::string providerId;
  ProviderSettings settings;
  std::string imageBase64;  // JPEG, no data-URL prefix
  int retries = 3;
  std::stop_token stop;
  bool linePositions = false;
  ClientServices services = defaultClientServices();
  DriverTiming timing = realDriverTiming();
  // Console warnings such as "Rate limited on {provider}, waiting {ms}ms before retry {k}/{n}".
  std::function<void(const std::string&)> warn;
  // Called on the driver's thread before each wait between attempts; may be empty.
  std::function<void(const RetryWait&)> waiting;
};

// Throws the last error of the last attempt (util::CancelledError on cancellation, never
// retried), or util::Error "All transcription attempts failed" when there was none.
DriverResult transcribePage(const PageTranscription& page);

}  // namespace quillmark::engine
