/*
 * Handles an accepted reply that classifyStop says ended early. A limit stop is only marked, a
 * loop is cut and its line positions rebuilt, and a recited reply gets one numbered retry.
 * recoverRecited keeps the retry when it finished normally, or when it stopped early but holds
 * more characters. The costs of both requests are combined whichever text is kept.
 */
#include "core/engine/early_stop_recovery.hpp"

#include "core/engine/default_prompts.hpp"
#include "core/engine/driver_waits.hpp"
#include "core/engine/repetition.hpp"
#include "core/engine/reply_text.hpp"
#include "core/util/error.hpp"
#include "core/util/text_helpers.hpp"

namespace quillmark::engine {
namespace {

// Counts UTF-8 code points by skipping continuation bytes (10xxxxxx), so "héllo" is 5, not 6, and
// multibyte text is not favoured.
std::size_t characterCount(std::string_view text) {
  std::size_t count = 0;
  for (const char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++count;
  }
  return count;
}

// Line i of the cut text keeps the box of the reply's line i.
nlohmann::ordered_json linesOfCutText(const std::string& cutText, const nlohmann::ordered_json& lines) {
  nlohmann::ordered_json rebuilt = nlohmann::ordered_json::array();
  std::size_t start = 0;
  // The loop runs while start is at most the size, so a trailing newline yields a final empty
  // line: "a\n" gives "a" and "". At the last line, find gives npos, so end is the size and start
  // passes it.
  for (std::size_t index = 0; start <= cutText.size(); ++index) {
    const std::size_t end = std::min(cutText.find('\n', start), cutText.size());
    nlohmann::ordered_json line = {{"text", cutText.substr(start, end - start)}};
    // Boxes are matched by index: cut lines beyond the reply's count get no box, and the reply's
    // extra lines are dropped.
    if (index < lines.size() && lines[index].contains("box")) line["box"] = lines[index]["box"];
    rebuilt.push_back(std::move(line));
    start = end + 1;
  }
  return rebuilt;
}

DriverResult cutAtLoop(DriverResult result) {
  result.text = cutLoop(result.text);
  // The text is cut first so that the lines are rebuilt from what remains.
  if (result.lines) result.lines = linesOfCutText(result.text, *result.lines);
  result.stoppedEarly = StopKind::Loop;
  return result;
}

// The numbered retry's reply, or nothing when it failed for any reason but a cancellation.
std::optional<TranscriptionResult> numberedRetry(PageRequests& requests, ModelSettings settings,
                                                 const DriverTiming& timing) {
  // The settings are a copy, so the appended instruction never reaches the caller's prompt.
  settings.prompt += kNumberedRetryInstruction;
  try {
    return requests.plain(settings);
  } catch (const util::CancelledError&) {
    throw;
  } catch (const std::exception& error) {
    // A rate limit is waited out before giving up, and that wait can itself throw CancelledError.
    // Other failures just give nothing.
    if (const auto wait = rateLimitWait(error)) waitWithExtra(timing, *wait, requests.stop());
  }
  return std::nullopt;
}

DriverResult recoverRecited(PageRequests& requests, const ModelSettings& settings,
                            DriverResult accepted, const DriverTiming& timing) {
  std::optional<TranscriptionResult> retry = numberedRetry(requests, settings, timing);
  const std::optional<double> totalCost = addCosts(accepted.cost, retry ? retry->cost : std::nullopt);
  if (retry) {
    std::string retryText = stripLineNumbers(retry->text);
    if (!util::isBlank(retryText) && !isRefusal(retryText)) {
      // When the accepted reply had line positions, the retry loses them, so the reason says so.
      // Otherwise the accepted reply's own reason carries over.
      const std::optional<std::string> linesMissing =
          accepted.lines ? std::optional<std::string>(kLinesLostInNumberedRetry) : accepted.linesMissing;
      retry->text = std::move(retryText);
      retry->lines.reset();
      DriverResult candidate = driverResultOf(std::move(*retry));
      candidate.cost = totalCost;
      candidate.linesMissing = linesMissing;
      const auto kind = classifyStop(candidate.finishReason.value_or(""), candidate.text);
      // A retry that finished normally replaces the accepted reply whatever its length.
      if (!kind) return candidate;
      if (*kind == StopKind::Loop) candidate.text = cutLoop(candidate.text);
      // A retry that also stopped early wins only when it is longer. For example, 1200 characters
      // against 900 keeps the retry, marked with its own stop kind.
      if (characterCount(candidate.text) > characterCount(accepted.text)) {
        candidate.stoppedEarly = *kind;
        return candidate;
      }
    }
  }
  // Otherwise the accepted text stays, with the combined cost, marked Recited.
  accepted.cost = totalCost;
  accepted.stoppedEarly = StopKind::Recited;
  return accepted;
}

}  // namespace

DriverResult recoverEarlyStop(PageRequests& requests, const ModelSettings& settings,
                              DriverResult accepted, const DriverTiming& timing) {
  const auto kind = classifyStop(accepted.finishReason.value_or(""), accepted.text);
  if (!kind) return accepted;
  if (*kind == StopKind::Limit) {
    accepted.stoppedEarly = StopKind::Limit;
    return accepted;
  }
  if (*kind == StopKind::Loop) return cutAtLoop(std::move(accepted));
  return recoverRecited(requests, settings, std::move(accepted), timing);
}

}  // namespace quillmark::engine
