/*
 * Sends transcription and cleanup requests to an OpenAI-compatible chat completions server. The
 * constructor normalises the address once with chatAddress. buildLocalBody forms the chat body,
 * and post adds an optional bearer key before handing the body to postToProvider. The two request
 * methods then read the first choice's text and finish reason, and neither sets a cost.
 */
#include "core/engine/local_server_client.hpp"

#include "core/engine/chat_completions.hpp"
#include "core/engine/json_read.hpp"
#include "core/engine/provider_http.hpp"
#include "core/engine/reply_text.hpp"

namespace quillmark::engine {
namespace {

constexpr std::string_view kChatPath = "/chat/completions";

std::string chatAddress(std::string base) {
  if (base.empty()) base = kDefaultLocalBaseUrl;
  while (!base.empty() && base.back() == '/') base.pop_back();
  if (!base.ends_with(kChatPath)) base += kChatPath;
  return base;
}

}  // namespace

LocalServerClient::LocalServerClient(std::string apiKey, std::string baseUrl,
                                     ClientServices services)
    : ProviderClient(std::move(apiKey), services), baseUrl_(chatAddress(std::move(baseUrl))) {}

nlohmann::ordered_json buildLocalBody(const ModelSettings& config, std::string_view prompt,
                                      std::optional<std::string_view> imageBase64) {
  nlohmann::ordered_json body;
  body["model"] = config.model;
  body["messages"] = chatMessages(prompt, imageBase64);
  if (config.topP) body["top_p"] = *config.topP;
  // Temperature and max tokens are sent only when they are both set and enabled; top_p is sent
  // whenever it is set.
  if (config.temperatureEnabled && config.temperature) body["temperature"] = *config.temperature;
  if (config.maxTokensEnabled && config.maxTokens) body["max_tokens"] = *config.maxTokens;
  return body;
}

nlohmann::json LocalServerClient::post(nlohmann::ordered_json body, std::stop_token stop) {
  ProviderPost post{.providerName = messageName(),
                    .url = baseUrl_,
                    .headers = {},
                    .body = std::move(body),
                    .stop = std::move(stop),
                    .rateLimit = RateLimitRule::Status429,
                    .adviseOtherModelOn404 = false};
  // An empty key sends no Authorization header at all.
  if (!apiKey().empty()) post.headers.emplace_back("Authorization", "Bearer " + apiKey());
  return postToProvider(http(), post);
}

TranscriptionResult LocalServerClient::transcribe(const TranscriptionRequest& request) {
  nlohmann::ordered_json body =
      buildLocalBody(request.config, request.config.prompt, request.imageBase64);
  // Custom parameters are merged into transcription bodies only; cleanup sends the plain body.
  mergeCustomParameters(body, request.config);
  const nlohmann::json reply = post(std::move(body), request.stop);
  TranscriptionResult result;
  result.model = request.config.model;
  // Line positions are never asked of a local server: the text is read as plain text.
  result.text = extractTranscription(firstChoiceText(reply));
  result.finishReason = stringMember(firstChoice(reply), "finish_reason");
  return result;
}

CleanupResult LocalServerClient::cleanup(const CleanupRequest& request) {
  const nlohmann::json reply = post(
      buildLocalBody(request.config, request.textPrompt, request.imageBase64), request.stop);
  CleanupResult result;
  result.model = request.config.model;
  // Cleanup text only has its code fences removed, while transcription text goes through
  // extractTranscription.
  result.text = engine::stripFences(firstChoiceText(reply));
  result.finishReason = stringMember(firstChoice(reply), "finish_reason");
  return result;
}

}  // namespace quillmark::engine
