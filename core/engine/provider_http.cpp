#include "core/engine/provider_http.hpp"

#include "core/engine/rate_limit_error.hpp"
#include "core/util/error.hpp"
#include "core/util/text_helpers.hpp"

#include <optional>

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

// Some providers and gateways report a rate limit only in their words, under another status
// (or none, in band). Their message is read here, where the reply is, so that everything above
// tells a rate limit by its type alone.
bool speaksOfRateLimit(const nlohmann::json& body) {
  const std::string message = util::asciiLower(errorField(body, "message").value_or(""));
  for (const char* sign : {"429", "rate limit", "too many requests", "quota exceeded"}) {
    if (message.find(sign) != std::string::npos) return true;
  }
  return false;
}

[[noreturn]] void throwForStatus(const ProviderPost& post, const platform::HttpResponse& response, long status,
                                 const nlohmann::json& body) {
  if (isRateLimited(post.rateLimit, status, body)) {
    throw RateLimitError(errorField(body, "message").value_or("Rate limit exceeded"),
                         retryAfterMs(response.header("retry-after")));
  }
  const std::string message = providerStatusMessage(post.providerName, status, body, post.adviseOtherModelOn404);
  if (speaksOfRateLimit(body)) throw RateLimitError(message, RateLimitError::kDefaultRetryAfterMs);
  throw Error(ErrorKind::Provider, message);
}

// Gateways (OpenRouter above all) may answer 200 with {"error": {"message", "code"}} when the
// model behind them failed or was rate limited. Such a reply is that failure, with the status
// its code names (0 when it names none), never a reply without text.
std::optional<long> inBandErrorStatus(const nlohmann::json& reply) {
  if (!reply.is_object()) return std::nullopt;
  const auto error = reply.find("error");
  if (error == reply.end() || !error->is_object()) return std::nullopt;
  const auto code = error->find("code");
  if (code == error->end()) return 0;
  if (code->is_number_integer()) return code->get<long>();
  if (code->is_string()) {
    const std::string text = code->get<std::string>();
    if (!text.empty() && text.size() <= 3 && text.find_first_not_of("0123456789") == std::string::npos) {
      return std::stol(text);
    }
  }
  return 0;
}

}  // namespace

std::string providerStatusMessage(std::string_view providerName, long status,
                                  const nlohmann::json& body, bool adviseOtherModelOn404) {
  const std::string name(providerName);
  const auto detail = errorField(body, "message");
  const bool hasDetail = detail && !detail->empty();
  const std::string message = status != 0 ? name + " API error: " + std::to_string(status) +
                                                (hasDetail ? " - " + *detail : "")
                                          : name + " API error" + (hasDetail ? ": " + *detail : "");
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
    // A reply head means the provider was reached and its reply broke off on the way.
    const std::string what = response.status != 0 ? "'s reply was cut off: " : " could not be reached: ";
    throw Error(ErrorKind::Provider, std::string(post.providerName) + what + response.transportMessage);
  }
  if (response.status < 200 || response.status > 299) {
    // An unreadable error body counts as an empty one.
    throwForStatus(post, response, response.status, nlohmann::json::parse(response.body, nullptr, false));
  }
  nlohmann::json reply = nlohmann::json::parse(response.body, nullptr, false);
  if (reply.is_discarded()) {
    throw Error(ErrorKind::Format,
                std::string(post.providerName) + " sent a reply that is not valid JSON");
  }
  if (const auto status = inBandErrorStatus(reply)) throwForStatus(post, response, *status, reply);
  return reply;
}

}  // namespace quillmark::engine
