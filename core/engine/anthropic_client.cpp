/*
 * Builds Anthropic Messages API requests, posts them and reads the replies into transcription and
 * cleanup results. transcribe and cleanup each assemble content parts and build a body. They send
 * it through postToProvider with the version and key headers and a rate-limit rule for statuses
 * 429 and 529. readAnthropicReply then joins the text blocks, notes thinking blocks and refusals,
 * and prices the token usage. Transcription bodies merge custom parameters; cleanup bodies leave
 * them out and may ask for low effort.
 */
#include "core/engine/anthropic_client.hpp"

#include "core/engine/anthropic_models.hpp"
#include "core/engine/chat_completions.hpp"
#include "core/engine/json_read.hpp"
#include "core/engine/provider_http.hpp"
#include "core/engine/reply_text.hpp"
#include "core/platform/endpoints.hpp"
#include "core/util/text_helpers.hpp"

namespace quillmark::engine {
namespace {

constexpr std::string_view kPath = "/v1/messages";
constexpr std::string_view kApiVersion = "2023-06-01";

nlohmann::ordered_json textPart(std::string_view prompt) {
  return {{"type", "text"}, {"text", prompt}};
}

nlohmann::ordered_json imagePart(std::string_view imageBase64) {
  // Every image is labelled image/jpeg, whatever its bytes hold.
  return {{"type", "image"},
          {"source", {{"type", "base64"}, {"media_type", "image/jpeg"}, {"data", imageBase64}}}};
}

std::string refusalOf(const nlohmann::json& message) {
  // The refusal text comes from stop_details.explanation, or a generic phrase when that is absent.
  return stringMember(member(&message, "stop_details"), "explanation")
      .value_or("the request was refused");
}

}  // namespace

platform::HttpHeaders anthropicHeaders(const std::string& apiKey) {
  return {{"anthropic-version", std::string(kApiVersion)},
          {"anthropic-dangerous-direct-browser-access", "true"},
          {"x-api-key", apiKey}};
}

nlohmann::ordered_json anthropicTranscriptionContent(std::string_view prompt,
                                                     std::string_view imageBase64) {
  return nlohmann::ordered_json::array({textPart(prompt), imagePart(imageBase64)});
}

nlohmann::ordered_json anthropicCleanupContent(std::string_view prompt,
                                               std::optional<std::string_view> imageBase64) {
  nlohmann::ordered_json content = nlohmann::ordered_json::array();
  // Cleanup puts the image before the text, while transcription puts the text first.
  if (imageBase64) content.push_back(imagePart(*imageBase64));
  content.push_back(textPart(prompt));
  return content;
}

nlohmann::ordered_json buildAnthropicBody(const ModelSettings& config,
                                          const nlohmann::ordered_json& content, bool mergeCustom) {
  const std::string model = normalizeAnthropicModel(config.model);
  nlohmann::ordered_json body;
  body["model"] = model;
  body["messages"] = nlohmann::ordered_json::array({{{"role", "user"}, {"content", content}}});
  // max_tokens is always set: the configured limit only when it is both enabled and present,
  // otherwise kAnthropicDefaultMaxTokens.
  body["max_tokens"] = config.maxTokensEnabled && config.maxTokens ? *config.maxTokens
                                                                   : kAnthropicDefaultMaxTokens;
  // Temperature is sent only when it is enabled, present and accepted by the normalized model.
  if (config.temperatureEnabled && config.temperature && anthropicAcceptsTemperature(model)) {
    body["temperature"] = *config.temperature;
  }
  // Custom parameters are merged after the standard fields have been filled in.
  if (mergeCustom) mergeCustomParameters(body, config);
  return body;
}

nlohmann::ordered_json buildAnthropicCleanupBody(const ModelSettings& config,
                                                 const nlohmann::ordered_json& content) {
  nlohmann::ordered_json body = buildAnthropicBody(config, content, false);
  // Effort support is checked on the normalized name, the same name that goes into body["model"].
  if (isAnthropicEffortCapable(normalizeAnthropicModel(config.model))) {
    body["output_config"] = {{"effort", "low"}};
  }
  return body;
}

AnthropicReply readAnthropicReply(const nlohmann::json& message, std::string_view model,
                                  const catalogue::PriceLookup& prices, double costMultiplier) {
  AnthropicReply reply;
  bool sawThinking = false;
  if (const nlohmann::json* blocks = member(&message, "content"); blocks && blocks->is_array()) {
    for (const nlohmann::json& block : *blocks) {
      const auto type = stringMember(&block, "type");
      // Text blocks are joined with no separator in between; block types other than text and
      // thinking are ignored.
      if (type == "text") reply.text += stringMember(&block, "text").value_or("");
      if (type == "thinking") sawThinking = true;
    }
  }
  reply.finishReason = stringMember(&message, "stop_reason");
  // A refusal is set only when stop_reason is exactly "refusal".
  if (reply.finishReason == "refusal") reply.refusal = refusalOf(message);
  // A reply counts as reasoning-only when its joined text is blank and at least one thinking block
  // arrived.
  reply.reasoningOnly = util::isBlank(reply.text) && sawThinking;
  const nlohmann::json* usage = member(&message, "usage");
  // Pricing uses the model name as the caller passed it, not the normalized one. Missing usage
  // fields go to countMember as they are.
  reply.cost = catalogue::requestCost(prices, model, "anthropic", countMember(usage, "input_tokens"),
                           countMember(usage, "output_tokens"), costMultiplier);
  return reply;
}

nlohmann::json AnthropicClient::send(nlohmann::ordered_json body, std::stop_token stop) {
  ProviderPost post{
      .providerName = messageName(),
      .url = platform::serviceBaseUrl(platform::Service::Anthropic) + std::string(kPath),
      .headers = anthropicHeaders(apiKey()),
      .body = std::move(body),
      .stop = std::move(stop),
      .rateLimit = RateLimitRule::Status429Or529};
  return postToProvider(http(), post);
}

TranscriptionResult AnthropicClient::transcribe(const TranscriptionRequest& request) {
  const ModelSettings& config = request.config;
  const nlohmann::ordered_json content =
      anthropicTranscriptionContent(config.prompt, request.imageBase64);
  const AnthropicReply reply =
      readAnthropicReply(send(buildAnthropicBody(config, content, true), request.stop),
                         config.model, prices());
  TranscriptionResult result;
  // The result reports the configured model name, not the normalized one sent in the body.
  result.model = config.model;
  // Line positions are never asked of Anthropic: the reply is read as plain text.
  result.text = extractTranscription(reply.text);
  result.cost = reply.cost;
  result.finishReason = reply.finishReason;
  return result;
}

CleanupResult AnthropicClient::cleanup(const CleanupRequest& request) {
  const ModelSettings& config = request.config;
  const nlohmann::ordered_json content =
      anthropicCleanupContent(request.textPrompt, request.imageBase64);
  const AnthropicReply reply = readAnthropicReply(
      send(buildAnthropicCleanupBody(config, content), request.stop), config.model, prices());
  // Code fences are stripped only from cleanup replies; AnthropicReply keeps the raw text.
  return {.text = engine::stripFences(reply.text),
          .model = config.model,
          .cost = reply.cost,
          .finishReason = reply.finishReason,
          .refusal = reply.refusal,
          .reasoningOnly = reply.reasoningOnly};
}

}  // namespace quillmark::engine
