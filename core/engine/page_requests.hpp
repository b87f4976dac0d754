#pragma once
// The requests of one page transcription: one attempt with a model (with line positions when
// they are wanted and the model can give them), plain requests, and the memory of which models
// failed to give line positions for this page. Created per page; not shared between threads.

#include "core/engine/line_box_request.hpp"
#include "core/engine/provider_client.hpp"
#include "core/engine/transcribe_page.hpp"

#include <map>
#include <optional>
#include <stop_token>
#include <string>

namespace quillmark::engine {

// Why a model gave no line positions for this page, and what its requests for the page have
// cost since (absent while no request reported a cost).
struct LineCapabilityMiss {
  std::string why;
  std::optional<double> cost;
};

inline constexpr const char* kLinesRecitationStop = "the provider stopped before returning line positions";
inline constexpr const char* kLinesTooLong = "the page was too long for line positions";
inline constexpr const char* kLinesAbsent = "the reply held no line positions";
inline constexpr const char* kLinesPlainAlsoCut =
    ", and the transcription without them also stopped at the output limit, so it may be incomplete";

// Sums two costs where absent means unknown: absent only when both are.
std::optional<double> addCosts(std::optional<double> a, std::optional<double> b);

class PageRequests {
public:
  // `client` is borrowed; `imageBase64` is the image already within the upload limits.
  PageRequests(ProviderClient& client, std::string providerId, std::string imageBase64,
               bool linePositions, std::stop_token stop);

  // One attempt: the request's result with `lines` or `linesMissing` filled in. Throws what
  // the requests throw, except that a failed line-position request that is neither a rate
  // limit nor a cancellation is remembered and answered by a plain request.
  DriverResult attempt(const ModelSettings& settings);

  // One request without line positions.
  TranscriptionResult plain(const ModelSettings& settings);

  std::stop_token stop() const { return stop_; }

private:
  std::optional<DriverResult> askForLines(const ModelSettings& settings, BoxFormat format,
                                          const std::string& capabilityName);
  LineBoxRequest lineRequest(BoxFormat format);

  ProviderClient& client_;
  std::string providerId_;
  std::string image_;
  bool linePositions_;
  std::stop_token stop_;
  std::map<std::string, LineCapabilityMiss> misses_;  // by capability model name
  std::optional<std::pair<int, int>> imageSize_;       // read once, for pixel boxes
};

// The driver result of one request, nothing else filled in.
DriverResult driverResultOf(TranscriptionResult result);

}  // namespace quillmark::engine
