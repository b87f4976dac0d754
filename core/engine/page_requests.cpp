/*
 * Runs the requests for one page against one provider client. It asks for line positions when the
 * caller wants them and the model has a box format, and falls back on a plain transcription when
 * that fails. attempt picks the capability model name and tries askForLines unless misses_ already
 * records a failure for that name. Otherwise it sends a plain request and adds its cost to the
 * recorded miss. lineRequest caches the decoded image size for pixel-box formats.
 */
#include "core/engine/page_requests.hpp"

#include "core/engine/driver_waits.hpp"
#include "core/engine/reply_text.hpp"
#include "core/images/image_codec.hpp"
#include "core/util/error.hpp"

namespace quillmark::engine {
namespace {

// OpenAI and OpenRouter send a custom `model` parameter in place of the configured model, so
// that is the model whose abilities count.
std::string capabilityModelName(std::string_view providerId, const ModelSettings& settings) {
  // Only these two provider ids read the override; others always use settings.model.
  if (providerId == "openai" || providerId == "openrouter") {
    const auto& custom = settings.customParameters;
    // An absent or non-string "model" leaves the configured model in force.
    if (custom.is_object() && custom.contains("model") && custom["model"].is_string()) {
      return custom["model"].get<std::string>();
    }
  }
  return settings.model;
}

}  // namespace

std::optional<double> addCosts(std::optional<double> a, std::optional<double> b) {
  // Example: (nullopt, 0.002) gives 0.002 and (0.001, 0.002) gives 0.003; only two absent costs
  // stay absent.
  if (!a && !b) return std::nullopt;
  return a.value_or(0) + b.value_or(0);
}

DriverResult driverResultOf(TranscriptionResult result) {
  DriverResult out;
  out.text = std::move(result.text);
  out.lines = std::move(result.lines);
  out.model = std::move(result.model);
  out.cost = result.cost;
  out.finishReason = std::move(result.finishReason);
  return out;
}

PageRequests::PageRequests(ProviderClient& client, std::string providerId, std::string imageBase64,
                           bool linePositions, std::stop_token stop)
    : client_(client),
      providerId_(std::move(providerId)),
      image_(std::move(imageBase64)),
      linePositions_(linePositions),
      stop_(std::move(stop)) {}

TranscriptionResult PageRequests::plain(const ModelSettings& settings) {
  return client_.transcribe({.imageBase64 = image_, .config = settings, .stop = stop_, .lineBoxes = nullptr});
}

DriverResult PageRequests::attempt(const ModelSettings& settings) {
  const std::string name = capabilityModelName(providerId_, settings);
  const auto format = linePositions_ ? boxFormatFor(providerId_, name) : std::nullopt;
  if (!format) return driverResultOf(plain(settings));
  // A model that already failed for this page skips straight to the plain request.
  if (!misses_.contains(name)) {
    if (auto withLines = askForLines(settings, *format, name)) return std::move(*withLines);
  }
  TranscriptionResult plainResult = plain(settings);
  // Cannot throw: either the name was already in misses_, or askForLines recorded it on each path
  // that returns nullopt.
  LineCapabilityMiss& miss = misses_.at(name);
  // The miss accumulates, so the returned cost covers the failed line request and every plain
  // request for this model since then.
  miss.cost = addCosts(miss.cost, plainResult.cost);
  const bool cut = isLimitFinish(plainResult.finishReason.value_or(""));
  DriverResult result = driverResultOf(std::move(plainResult));
  result.cost = miss.cost;
  result.linesMissing = miss.why + (cut ? kLinesPlainAlsoCut : "");
  return result;
}

std::optional<DriverResult> PageRequests::askForLines(const ModelSettings& settings, BoxFormat format,
                                                      const std::string& capabilityName) {
  const LineBoxRequest request = lineRequest(format);
  try {
    DriverResult result = driverResultOf(
        client_.transcribe({.imageBase64 = image_, .config = settings, .stop = stop_, .lineBoxes = &request}));
    const std::string finish = result.finishReason.value_or("");
    const bool hasLines = result.lines && !result.lines->empty();
    // A recitation stop without lines is returned as it is, with no plain retry.
    if (!hasLines && isRecitationFinish(finish)) {
      result.linesMissing = kLinesRecitationStop;
      return result;
    }
    // A looping reply is cut by the early-stop recovery and keeps the boxes of its lines.
    if (hasLines && (!isLimitFinish(finish) || classifyStop(finish, result.text) == StopKind::Loop)) {
      return result;
    }
    // Lines cut by the output limit, or no lines at all, are remembered together with this
    // request's cost.
    misses_[capabilityName] = {isLimitFinish(finish) ? kLinesTooLong : kLinesAbsent, result.cost};
  } catch (const util::CancelledError&) {
    throw;
  } catch (const std::exception& error) {
    // Rate limits propagate so the caller can wait; any other failure is recorded with an unknown
    // cost.
    if (rateLimitWait(error)) throw;
    misses_[capabilityName] = {
        std::string("the model refused the line positions request (") + error.what() + ")", std::nullopt};
  }
  return std::nullopt;
}

LineBoxRequest PageRequests::lineRequest(BoxFormat format) {
  if (format == BoxFormat::Grid) return LineBoxRequest(format);
  // Pixel formats need the image size. It is decoded from the base64 once and reused, with cols as
  // width and rows as height.
  if (!imageSize_) {
    const cv::Mat image = images::decodeBase64Image(image_);
    imageSize_ = {image.cols, image.rows};
  }
  return LineBoxRequest(format, imageSize_->first, imageSize_->second);
}

}  // namespace quillmark::engine
