#include "core/engine/provider_http.hpp"

#include "core/engine/rate_limit_error.hpp"
#include "core/util/error.hpp"

namespace quillmark::engine {
namespace {

using util::Error;
using util::ErrorKind;

constexpr long kTooManyRequests = 429;
constexpr long kAnthropicOverloaded = 529;
constexpr long kUnauthorized = 401;
constexpr long kNotFound = 404;

std::optional<std::string> errorField(const nlohmann::json& body, const char* field) {
  if (!body.is_object()) return std::nullopt;
  const auto error = body.find("error");
  if (error == body.end() || !error->is_object()) return std::nullopt;
  const auto value = error->find(field);
  if (value == error->end() || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

bool isRateLimited(RateLimitRule rule, long status, const nlohmann::json& body) {
  if (status == kTooManyRequests) return true;
  switch (rule) {
    case RateLimitRule::Status429: return false;
    case RateLimitRule::Status429Or529: return status == kAnthropicOverloaded;
    case RateLimitRule::Status429OrResourceExhausted:
      return errorField(body, "status") == "RESOURCE_EXHAUSTED";
  }
  return false;
}

[[noreturn]] void throwForStatus(const ProviderPost& post, const platform::HttpResponse& response) {
  // An unreadable error body counts as an empty one.
  const nlohmann::json body = nlohmann::json::parse(response.body, nullptr, false);
  if (isRateLimited(post.rateLimit, response.status, body)) {
    throw RateLimitError(errorField(body, "message").value_or("Rate limit exceeded"),
                         retryAfterMs(response.header("retry-after")));
  }
  throw Error(ErrorKind::Provider, providerStatusMessage(post.providerName, response.status, body,
                                                         post.adviseOtherModelOn404));
}

}  // namespace

std::string providerStatusMessage(std::string_view providerName, long status,
                                  const nlohmann::json& body, bool adviseOtherModelOn404) {
  const std::string name(providerName);
  const auto detail = errorField(body, "message");
  const std::string message = name + " API error: " + std::to_string(status) +
                              (detail && !detail->empty() ? " - " + *detail : "");
  if (status == kUnauthorized) {
    return name + " did not accept the API key. Check the key in Settings. (" + message + ")";
  }
  if (status == kNotFound && adviseOtherModelOn404) {
    return message + "\nIf " + name +
           " no longer offers this model, choose another in the model list and start again.";
  }
  return message;
}

nlohmann::json postToProvider(platform::HttpClient& http, const ProviderPost& post) {
  platform::HttpRequest request;
  request.method = "POST";
  request.url = post.url;
  request.headers.emplace_back("Content-Type", "application/json");
  request.headers.insert(request.headers.end(), post.headers.begin(), post.headers.end());
  // A prompt pasted with broken UTF-8 is sent with replacement characters rather than failing.
  request.body = post.body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  const platform::HttpResponse response = http.send(request, post.stop);
  if (!response.completed()) {
    throw Error(ErrorKind::Provider, std::string(post.providerName) +
                                         " could not be reached: " + response.transportMessage);
  }
  if (response.status < 200 || response.status > 299) throwForStatus(post, response);
  nlohmann::json reply = nlohmann::json::parse(response.body, nullptr, false);
  if (reply.is_discarded()) {
    throw Error(ErrorKind::Format,
                std::string(post.providerName) + " sent a reply that is not valid JSON");
  }
  return reply;
}

}  // namespace quillmark::engine
