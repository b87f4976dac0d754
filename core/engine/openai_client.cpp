/*
 * Sends transcription and cleanup requests to OpenAI's chat completions endpoint. buildOpenAIBody
 * forms the body and leaves out sampling values for models that openAIRejectsSampling matches.
 * transcribe adds the chat request extras before posting. Both methods build their result with the
 * shared chat readers, then set a cost priced from the reply's token usage.
 */
#include "core/engine/openai_client.hpp"

#include "core/engine/chat_completions.hpp"
#include "core/engine/json_read.hpp"
#include "core/engine/provider_http.hpp"
#include "core/platform/endpoints.hpp"
#include "core/util/text_helpers.hpp"

namespace quillmark::engine {
namespace {

constexpr std::string_view kPath = "/v1/chat/completions";

bool isDigitBetween(char c, char low, char high) { return c >= low && c <= high; }

}  // namespace

bool openAIRejectsSampling(std::string_view model) {
  const std::string_view name = util::trimSpace(model);
  // Only the first character after "gpt-" is checked, so "gpt-5o" matches and "gpt-4o" does not.
  // An "o" followed by a digit, as in "o3", also matches. Surrounding white space is ignored.
  if (name.starts_with("gpt-") && name.size() > 4) return isDigitBetween(name[4], '5', '9');
  return name.size() > 1 && name[0] == 'o' && isDigitBetween(name[1], '0', '9');
}

nlohmann::ordered_json buildOpenAIBody(const ModelSettings& config, std::string_view prompt,
                                       std::optional<std::string_view> imageBase64) {
  nlohmann::ordered_json body;
  body["model"] = config.model;
  body["messages"] = chatMessages(prompt, imageBase64);
  // The limit goes out as max_completion_tokens and is sent whatever the sampling check decides.
  if (config.maxTokensEnabled && config.maxTokens) body["max_completion_tokens"] = *config.maxTokens;
  if (!openAIRejectsSampling(config.model)) {
    if (config.topP) body["top_p"] = *config.topP;
    if (config.temperatureEnabled && config.temperature) body["temperature"] = *config.temperature;
  }
  return body;
}

nlohmann::json OpenAIClient::post(nlohmann::ordered_json body, std::stop_token stop) {
  ProviderPost post{.providerName = messageName(),
                    .url = platform::serviceBaseUrl(platform::Service::OpenAI) + std::string(kPath),
                    .headers = {{"Authorization", "Bearer " + apiKey()}},
                    .body = std::move(body),
                    .stop = std::move(stop)};
  return postToProvider(http(), post);
}

TranscriptionResult OpenAIClient::transcribe(const TranscriptionRequest& request) {
  nlohmann::ordered_json body = buildOpenAIBody(request.config, transcriptionPrompt(request), request.imageBase64);
  addChatRequestExtras(body, request);
  const nlohmann::json reply = post(std::move(body), request.stop);
  TranscriptionResult result = chatTranscriptionResult(reply, request);
  result.cost = tokenCost(reply, request.config.model);
  return result;
}

CleanupResult OpenAIClient::cleanup(const CleanupRequest& request) {
  const nlohmann::json reply =
      post(buildOpenAIBody(request.config, request.textPrompt, request.imageBase64), request.stop);
  CleanupResult result = chatCleanupResult(reply, request);
  result.cost = tokenCost(reply, request.config.model);
  return result;
}

std::optional<double> OpenAIClient::tokenCost(const nlohmann::json& reply, const std::string& model) const {
  const nlohmann::json* usage = member(&reply, "usage");
  // A reply without usage counts 0 prompt and 0 completion tokens, and requestCost decides what
  // cost that gives.
  return catalogue::requestCost(prices(), model, "openai", countMember(usage, "prompt_tokens"),
                                countMember(usage, "completion_tokens"));
}

}  // namespace quillmark::engine
