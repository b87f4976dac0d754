/*
 * Sends transcription and clean-up requests to OpenRouter's chat completions endpoint and turns
 * the replies into the shared result records. buildOpenRouterBody assembles the JSON. post adds
 * the key and attribution headers and passes the request to postToProvider, and the shared chat
 * helpers read the text. This client then sets the finish reason and the cost. Cost uses the
 * figure OpenRouter reports in usage.cost when it is acceptable; otherwise it prices the token
 * counts through the catalogue under the "openrouter" provider.
 */
#include "core/engine/openrouter_client.hpp"

#include "core/engine/chat_completions.hpp"
#include "core/engine/json_read.hpp"
#include "core/engine/provider_http.hpp"
#include "core/platform/endpoints.hpp"
#include "core/util/error.hpp"
#include "core/util/text_helpers.hpp"

namespace quillmark::engine {
namespace {

// Appended to the OpenRouter service base URL in post.
constexpr std::string_view kPath = "/api/v1/chat/completions";

// OpenRouter's own finish_reason hides why some models stopped; these native reasons matter.
bool isTellingNativeReason(const std::string& reason) {
  // Compared lower-cased, so "MAX_TOKENS" and "max_tokens" both count.
  const std::string lower = util::asciiLower(reason);
  return lower == "recitation" || lower == "length" || lower == "max_tokens";
}

// The native reason wins only when it is telling. With finish_reason "stop" and native
// "RECITATION", "RECITATION" is returned as sent, while native "STOP" gives "stop". With no
// finish_reason, any native reason is returned.
std::optional<std::string> transcriptionFinish(const nlohmann::json* choice) {
  const auto native = stringMember(choice, "native_finish_reason");
  if (native && isTellingNativeReason(*native)) return native;
  if (auto finish = stringMember(choice, "finish_reason")) return finish;
  return native;
}

// Clean-up keeps OpenRouter's own reason first and uses the native one only when finish_reason is
// absent.
std::optional<std::string> cleanupFinish(const nlohmann::json* choice) {
  if (auto finish = stringMember(choice, "finish_reason")) return finish;
  return stringMember(choice, "native_finish_reason");
}

// OpenRouter's own count when it gives one (even 0), else the upstream provider's.
long long countOrFallback(const nlohmann::json& usage, const char* key, const char* fallback) {
  // Presence is tested with numberMember, so {"prompt_tokens": 0, "native_tokens_prompt": 900}
  // counts 0, not 900.
  return numberMember(&usage, key) ? countMember(&usage, key) : countMember(&usage, fallback);
}

}  // namespace

nlohmann::ordered_json buildOpenRouterBody(const ModelSettings& config, std::string_view prompt,
                                           std::optional<std::string_view> imageBase64) {
  nlohmann::ordered_json body;
  body["model"] = config.model;
  body["messages"] = chatMessages(prompt, imageBase64);
  if (config.topP) body["top_p"] = *config.topP;
  // Asks for usage in the reply, which holds the cost that transcribe and cleanup read back.
  body["usage"] = {{"include", true}};
  // Temperature and max_tokens go out only when each is both enabled and set, while top_p goes
  // whenever it has a value.
  if (config.temperatureEnabled && config.temperature) body["temperature"] = *config.temperature;
  if (config.maxTokensEnabled && config.maxTokens) body["max_tokens"] = *config.maxTokens;
  return body;
}

nlohmann::json OpenRouterClient::post(nlohmann::ordered_json body, std::stop_token stop) {
  ProviderPost post{.providerName = messageName(),
                    .url = platform::serviceBaseUrl(platform::Service::OpenRouter) + std::string(kPath),
                    .headers = {{"Authorization", "Bearer " + apiKey()},
                                {"HTTP-Referer", std::string(kProductWebAddress)},
                                {"X-Title", std::string(kProductTitle)}},
                    .body = std::move(body),
                    .stop = std::move(stop)};
  return postToProvider(http(), post);
}

std::optional<double> OpenRouterClient::tokenCost(const nlohmann::json& usage,
                                                  const std::string& model) const {
  const long long input = countOrFallback(usage, "prompt_tokens", "native_tokens_prompt");
  const long long output = countOrFallback(usage, "completion_tokens", "native_tokens_completion");
  return catalogue::requestCost(prices(), model, "openrouter", input, output);
}

TranscriptionResult OpenRouterClient::transcribe(const TranscriptionRequest& request) {
  const ModelSettings& config = request.config;
  nlohmann::ordered_json body = buildOpenRouterBody(config, transcriptionPrompt(request), request.imageBase64);
  addChatRequestExtras(body, request);
  const nlohmann::json reply = post(std::move(body), request.stop);
  TranscriptionResult result = chatTranscriptionResult(reply, request);
  result.finishReason = transcriptionFinish(firstChoice(reply));
  const nlohmann::json* usage = member(&reply, "usage");
  const auto reported = numberMember(usage, "cost");
  // A reported cost of 0 or more is taken as it is. Only a missing or negative one is replaced by
  // the token estimate, and a missing usage object is priced from an empty JSON value.
  result.cost = reported && *reported >= 0 ? reported
                                           : tokenCost(usage ? *usage : nlohmann::json(), config.model);
  return result;
}

CleanupResult OpenRouterClient::cleanup(const CleanupRequest& request) {
  const ModelSettings& config = request.config;
  const nlohmann::json reply =
      post(buildOpenRouterBody(config, request.textPrompt, request.imageBase64), request.stop);
  const nlohmann::json* choice = firstChoice(reply);
  const nlohmann::json* message = member(choice, "message");
  CleanupResult result = chatCleanupResult(reply, request);
  result.finishReason = cleanupFinish(choice);
  // True when content is absent or empty but reasoning has text, e.g. content "" with reasoning
  // "thinking...".
  result.reasoningOnly = stringMember(message, "content").value_or("").empty() &&
                         !stringMember(message, "reasoning").value_or("").empty();
  const nlohmann::json* usage = member(&reply, "usage");
  const auto reported = numberMember(usage, "cost");
  // Unlike transcribe, a reported cost of exactly 0 also falls back on the token estimate here.
  result.cost = reported && *reported > 0 ? reported
                                          : tokenCost(usage ? *usage : nlohmann::json(), config.model);
  return result;
}

}  // namespace quillmark::engine
