#pragma once
// The settings screen's "Test" of a local model server: one GET of its model list, told back
// as a line of text. It goes through the allow-listed HTTP client like every other request.

#include <chrono>
#include <stop_token>
#include <string>
#include <string_view>

namespace quillmark::platform {
class HttpClient;
}

namespace quillmark::engine {

// A slow server is reported as a failure rather than leaving the button spinning.
inline constexpr std::chrono::milliseconds kLocalServerTestTimeout{10'000};

struct LocalServerTestResult {
  bool ok = false;
  std::string text;  // "Connected! 3 model(s) available", "Server returned 401: Unauthorized", ...
};

// The model-list address for a base address: trailing slashes dropped, a final
// "/chat/completions" replaced by "/models", and "/models" added unless already there.
std::string localServerModelsUrl(std::string_view baseUrl);

// Never throws for anything the server or the network does, nor for a refused destination:
// those are results. Only cancellation through `stop` throws (util::CancelledError). The key is
// sent as a bearer token when not empty and appears in no result text.
LocalServerTestResult testLocalServer(platform::HttpClient& http, std::string_view baseUrl,
                                      std::string_view apiKey, std::stop_token stop = {});

}  // namespace quillmark::engine
