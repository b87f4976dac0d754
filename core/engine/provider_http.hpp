#pragma once
// The part of a provider request every client shares: POST the JSON body, turn a failed
// status into RateLimitError or the user's message, and read the JSON reply.

#include "core/platform/http_client.hpp"

#include <nlohmann/json.hpp>

#include <stop_token>
#include <string>
#include <string_view>

namespace quillmark::engine {

enum class RateLimitRule {
  Status429,                    // OpenRouter, OpenAI, the local server
  Status429Or529,               // Anthropic reports overload as 529
  Status429OrResourceExhausted  // Gemini's quota errors carry the status in the body
};

struct ProviderPost {
  std::string_view providerName;  // "OpenRouter", "Local model", ...
  std::string url;
  platform::HttpHeaders headers;  // besides Content-Type
  nlohmann::ordered_json body;
  std::stop_token stop;
  RateLimitRule rateLimit = RateLimitRule::Status429;
  bool adviseOtherModelOn404 = true;
};

// Throws util::CancelledError when stopped, util::Error (Provider) for a transport failure or
// a failed status (also one reported inside a 2xx reply as {"error": ...}), RateLimitError for
// too many requests (in either form), util::Error (Format) when a 2xx reply is not JSON.
nlohmann::json postToProvider(platform::HttpClient& http, const ProviderPost& post);

// The user's message for a failed status (not a rate limit); status 0 when the provider named
// none. `body` may be any JSON.
std::string providerStatusMessage(std::string_view providerName, long status,
                                  const nlohmann::json& body, bool adviseOtherModelOn404);

}  // namespace quillmark::engine
