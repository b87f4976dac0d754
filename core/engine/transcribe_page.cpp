/*
 * Drives one page through as many requests as it takes. transcribePage builds one client and one
 * PageRequests and passes them to runModel, first with the primary model and then, if enabled,
 * with the fallback, both sharing one lastError. runModel tries a request, rejects refusals and
 * empty replies, and recovers replies that stopped early. After a failed attempt that is neither a
 * cancellation nor a refused request, it records the error and waits through waitBeforeRetry,
 * which uses the provider's rate-limit wait or a back-off that grows with each attempt.
 */
#include "core/engine/transcribe_page.hpp"

#include "core/engine/driver_waits.hpp"
#include "core/engine/early_stop_recovery.hpp"
#include "core/engine/page_requests.hpp"
#include "core/engine/reply_text.hpp"
#include "core/images/page_encoding.hpp"
#include "core/util/error.hpp"
#include "core/util/text_helpers.hpp"

#include <algorithm>
#include <exception>

namespace quillmark::engine {
namespace {

struct ModelRun {
  const ModelSettings& settings;
  bool fallback = false;
};

// Refusals and empty replies fail the attempt so that it is retried. A blank reply after a
// recitation stop is not empty: the numbered retry may still get the page.
void checkReply(const DriverResult& result, bool fallback) {
  // The suffix marks errors that came from the fallback model.
  const std::string suffix = fallback ? " (fallback)" : "";
  if (isRefusal(result.text)) {
    throw util::Error(util::ErrorKind::Provider, "AI refused to transcribe" + suffix);
  }
  // A missing finish reason counts as no recitation, so a blank reply without one fails the
  // attempt.
  if (util::isBlank(result.text) && !isRecitationFinish(result.finishReason.value_or(""))) {
    throw util::Error(util::ErrorKind::Provider, "Empty transcription received" + suffix);
  }
}

// A request this system refuses to send (a destination outside the allow-list) is refused
// the same way on every attempt and for the fallback model too.
bool isRefusedRequest(const std::exception& error) {
  const auto* failure = dynamic_cast<const util::Error*>(&error);
  // Only the Invalid kind counts as refused; other util::Error kinds and other exceptions are
  // retried.
  return failure && failure->kind() == util::ErrorKind::Invalid;
}

void waitBeforeRetry(const PageTranscription& page, const std::exception& error, int attempt,
                     bool fallback) {
  const auto rateLimit = rateLimitWait(error);
  if (rateLimit && page.warn) {
    page.warn("Rate limited on " + page.providerId + (fallback ? " fallback" : "") + ", waiting " +
              std::to_string(rateLimit->count()) + "ms before retry " + std::to_string(attempt + 1) +
              "/" + std::to_string(page.retries));
  }
  // Without a rate limit the back-off grows linearly: one kBackOffStep after attempt 0, two after
  // attempt 1, and so on.
  const std::chrono::milliseconds wait = rateLimit.value_or(kBackOffStep * (attempt + 1));
  // The callback hears of the wait before it starts, and its delay leaves out the random extra
  // that waitWithExtra adds.
  if (page.waiting) page.waiting({wait, rateLimit.has_value(), error.what()});
  waitWithExtra(page.timing, wait, page.stop);
}

// Up to retries + 1 attempts with one model. Nothing when every attempt failed; `lastError`
// then holds the last failure.
std::optional<DriverResult> runModel(const PageTranscription& page, PageRequests& requests,
                                     ModelRun run, std::exception_ptr& lastError) {
  // A negative retry count still gives one attempt; the default of 3 gives four.
  const int retries = std::max(page.retries, 0);
  for (int attempt = 0; attempt <= retries; ++attempt) {
    // Checked before every attempt, the first included, so a stop requested during a wait ends the
    // page there.
    if (page.stop.stop_requested()) throw util::CancelledError(kRequestAborted);
    try {
      DriverResult result = requests.attempt(run.settings);
      checkReply(result, run.fallback);
      result = recoverEarlyStop(requests, run.settings, std::move(result), page.timing);
      result.usedFallback = run.fallback;
      return result;
    } catch (const util::CancelledError&) {
      // Caught first so that a cancellation is never recorded as lastError or retried.
      throw;
    } catch (const std::exception& error) {
      if (isRefusedRequest(error)) throw;
      lastError = std::current_exception();
      // No wait follows the last attempt, so the fallback model starts at once.
      if (attempt < retries) waitBeforeRetry(page, error, attempt, run.fallback);
    }
  }
  return std::nullopt;
}

}  // namespace

std::string retryWaitText(const RetryWait& wait) {
  constexpr long long kMsPerSecond = 1000;
  // Rounds up: 1001 ms shows as 2 s, 1000 ms as 1 s and 0 ms as 0 s.
  const long long seconds = (wait.delay.count() + kMsPerSecond - 1) / kMsPerSecond;
  const std::string head = "Waiting " + std::to_string(seconds) + " s";
  if (wait.rateLimited) return head + ": the provider asked us to slow down";
  return head + " before trying again: " + wait.reason;
}

DriverResult transcribePage(const PageTranscription& page) {
  const auto client = createProviderClient(page.providerId, page.settings.apiKey,
                                           page.settings.baseUrl, page.services);
  // The image is fitted for upload once and reused for every attempt with both models.
  PageRequests requests(*client, page.providerId, images::fitForUpload(page.imageBase64),
                        page.linePositions, page.stop);
  std::exception_ptr lastError;
  if (auto result = runModel(page, requests, {page.settings.primaryModel, false}, lastError)) {
    return std::move(*result);
  }
  // The fallback model gets its own full set of attempts, and only after every primary attempt has
  // failed.
  if (page.settings.fallbackEnabled) {
    if (auto result = runModel(page, requests, {page.settings.fallbackModel, true}, lastError)) {
      return std::move(*result);
    }
  }
  // The error from the last attempt of the last model tried is the one the caller sees.
  if (lastError) std::rethrow_exception(lastError);
  throw util::Error(util::ErrorKind::Provider, "All transcription attempts failed");
}

}  // namespace quillmark::engine
