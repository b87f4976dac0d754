#pragma once
// The HTTP shared by both batch protocols: a failed request becomes JobRequestError with the
// step's prefix ("{prefix}: {message}", the message being the reply's error.message, else the
// status code and text), request bodies are streamed from the job's lines, replies are read
// as JSON or as JSON lines, and counters are read whether they come as numbers or as text.

#include "core/platform/http_client.hpp"
#include "core/util/error.hpp"

#include <nlohmann/json.hpp>

#include <functional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark::jobs {

class JobRequestError : public util::Error {
public:
  JobRequestError(const std::string& message, bool transient)
      : util::Error(util::ErrorKind::Provider, message), transient_(transient) {}
  // A failure that may pass by itself: a transport failure, 429 or a 5xx reply.
  bool transient() const noexcept { return transient_; }

private:
  bool transient_;
};

// Sends `request`; throws JobRequestError "{prefix}: {message}" unless the reply is 2xx.
platform::HttpResponse sendJobRequest(platform::HttpClient& http, const platform::HttpRequest& request,
                                      std::string_view prefix, std::stop_token stop);

// The reply body as JSON; JobRequestError "{prefix}: the reply is not valid JSON" otherwise.
nlohmann::json replyJson(const platform::HttpResponse& response, std::string_view prefix);

// A body made of `lines` between `opening` and `closing`, with `separator` between lines
// (Anthropic: {"requests":[ ... , ... ]}; Google: each line followed by a line feed). The
// lines are borrowed and must outlive the transfer.
platform::HttpBodySource linesBody(const std::vector<std::string>& lines, std::string opening,
                                   std::string separator, std::string closing);

// Calls `onLine` for each line of `text` that is valid JSON; others are skipped.
void forEachJsonLine(std::string_view text, const std::function<void(const nlohmann::json&)>& onLine);

// A counter that may come as a number or as decimal text; anything else counts as 0.
int counterOf(const nlohmann::json* value);

// Whether `url` has the same scheme, host and port as `baseUrl`.
bool sameOrigin(const std::string& url, const std::string& baseUrl);

// An id the provider gave, before it becomes part of a request path: "{prefix}/{name}" (or
// just {name} when `prefix` is empty) whose name is letters, digits, "_", "-" and ".", not "."
// or "..". Throws util::Error (Invalid) "Unexpected {what} from the provider: {id}".
void checkProviderName(const std::string& id, std::string_view prefix, std::string_view what);

}  // namespace quillmark::jobs
