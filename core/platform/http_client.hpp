#pragma once
// Outbound HTTP. Every request goes through the allow-list first; a refused destination
// throws before any connection is made. Transport failures are values on the response, not
// exceptions, so the retry policy stays with the caller that defines it.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace quillmark::platform {

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// A request body handed to the transfer piece by piece, so a body of many megabytes is never
// joined into one string. `read` fills up to `capacity` bytes and returns how many it wrote; it
// returns 0 only once all `size` bytes were given. Throwing from it aborts the transfer and the
// exception reaches the caller of send().
struct HttpBodySource {
  std::uint64_t size = 0;
  std::function<std::size_t(char* buffer, std::size_t capacity)> read;
};

struct HttpRequest {
  static constexpr std::chrono::milliseconds kDefaultConnectTimeout{30'000};

  std::string method = "GET";
  std::string url;
  HttpHeaders headers;
  std::string body;
  // Sent instead of `body` when set.
  std::optional<HttpBodySource> bodySource;
  // Zero means no overall limit: replies of vision models can take minutes.
  std::chrono::milliseconds timeout{0};
  std::chrono::milliseconds connectTimeout = kDefaultConnectTimeout;
};

struct HttpResponse {
  long status = 0;          // 0 when no reply head arrived
  std::string statusText;   // the reason phrase, empty on HTTP/2
  std::string finalUrl;
  HttpHeaders headers;      // of the final reply, names as the server sent them
  std::string body;         // empty when the body went to a chunk sink
  int transportError = 0;   // the CURLcode; 0 when the exchange completed
  std::string transportMessage;

  bool completed() const { return transportError == 0; }
  // The first header of that name, compared case-insensitively.
  std::optional<std::string> header(std::string_view name) const;
};

// Receives the body as it streams. Throwing from it aborts the transfer and the exception
// reaches the caller of send().
using HttpChunkSink = std::function<void(std::string_view chunk)>;

class HttpClient {
public:
  virtual ~HttpClient() = default;

  // Thread-safe; each call is independent. Throws util::Error (Invalid) for a destination
  // outside the allow-list and util::CancelledError ("Request cancelled") when `stop` fires.
  virtual HttpResponse send(const HttpRequest& request, std::stop_token stop,
                            const HttpChunkSink& onChunk = {}) = 0;
};

// The libcurl client. Call initHttpGlobal() once in main() before any thread starts.
class CurlHttpClient final : public HttpClient {
public:
  HttpResponse send(const HttpRequest& request, std::stop_token stop,
                    const HttpChunkSink& onChunk = {}) override;
};

void initHttpGlobal();

}  // namespace quillmark::platform
