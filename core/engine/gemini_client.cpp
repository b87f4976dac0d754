/*
 * Talks to Google's generateContent endpoint. Requests are built from a text part and a JPEG image
 * part under one contents entry, send posts them with the 429 or RESOURCE_EXHAUSTED rate-limit
 * rule, and readGeminiReply turns the response into text, finish reason and cost. Transcription
 * always sends the image, merges custom parameters and may ask for a JSON schema. Clean-up sends
 * an image only when given, merges no custom parameters, and strips code fences.
 */
#include "core/engine/gemini_client.hpp"

#include "core/engine/json_read.hpp"
#include "core/engine/provider_http.hpp"
#include "core/engine/reply_text.hpp"
#include "core/platform/endpoints.hpp"
#include "core/util/error.hpp"

#include <cstdio>

namespace quillmark::engine {
namespace {

bool isUnreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

std::string percentEncode(std::string_view text) {
  std::string out;
  for (const unsigned char c : text) {
    if (isUnreserved(c)) {
      out += static_cast<char>(c);
      continue;
    }
    char escaped[4];
    // Each other byte becomes '%' and two uppercase hex digits, so a space is "%20" and "/" is
    // "%2F". Four chars hold those three plus the terminator.
    std::snprintf(escaped, sizeof escaped, "%%%02X", c);
    out += escaped;
  }
  return out;
}

bool isThought(const nlohmann::json& part) {
  const nlohmann::json* thought = member(&part, "thought");
  // Only a boolean true marks a thought; a missing or non-boolean "thought" counts as answer text.
  return thought && thought->is_boolean() && thought->get<bool>();
}

}  // namespace

nlohmann::ordered_json geminiTextPart(std::string_view prompt) { return {{"text", prompt}}; }

nlohmann::ordered_json geminiImagePart(std::string_view imageBase64) {
  return {{"inline_data", {{"mime_type", "image/jpeg"}, {"data", imageBase64}}}};
}

nlohmann::ordered_json buildGeminiBody(const ModelSettings& config,
                                       const nlohmann::ordered_json& parts, bool mergeCustom) {
  nlohmann::ordered_json generation = nlohmann::ordered_json::object();
  // topP goes out whenever it is set, while temperature and the output limit go out only when
  // enabled.
  if (config.topP) generation["topP"] = *config.topP;
  if (config.temperatureEnabled && config.temperature) generation["temperature"] = *config.temperature;
  if (config.maxTokensEnabled && config.maxTokens) generation["maxOutputTokens"] = *config.maxTokens;
  if (mergeCustom) {
    // Custom parameters go into generationConfig, not the top level, and override the fields set
    // above.
    for (const auto& [key, value] : config.customParameters.items()) generation[key] = value;
  }
  nlohmann::ordered_json body;
  body["contents"] = nlohmann::ordered_json::array({{{"parts", parts}}});
  body["generationConfig"] = std::move(generation);
  return body;
}

GeminiReply readGeminiReply(const nlohmann::json& response, std::string_view model,
                            const catalogue::PriceLookup& prices, double costMultiplier) {
  // The block reason is checked first, so a blocked prompt throws even when candidates are
  // present.
  if (const auto blocked = stringMember(member(&response, "promptFeedback"), "blockReason")) {
    throw util::Error(util::ErrorKind::Provider,
                      "Content blocked by Google safety filters: " + *blocked);
  }
  GeminiReply reply;
  const nlohmann::json* candidate = firstElement(member(&response, "candidates"));
  const nlohmann::json* parts = member(member(candidate, "content"), "parts");
  if (parts && parts->is_array()) {
    for (const nlohmann::json& part : *parts) {
      const auto text = stringMember(&part, "text");
      // Parts are joined with no separator in between.
      if (text && !isThought(part)) reply.text += *text;
    }
  }
  reply.finishReason = stringMember(candidate, "finishReason");
  const nlohmann::json* usage = member(&response, "usageMetadata");
  // Usage is priced under "google" with the multiplier, from the prompt and candidate token
  // counts.
  reply.cost = catalogue::requestCost(prices, model, "google", countMember(usage, "promptTokenCount"),
                           countMember(usage, "candidatesTokenCount"), costMultiplier);
  return reply;
}

std::string GeminiClient::getApiUrl(std::string_view model) const {
  return platform::serviceBaseUrl(platform::Service::Gemini) + "/v1beta/models/" +
         percentEncode(model) + ":generateContent?key=" + percentEncode(apiKey());
}

nlohmann::json GeminiClient::send(std::string_view model, nlohmann::ordered_json body,
                                  std::stop_token stop) {
  ProviderPost post{.providerName = messageName(),
                    .url = getApiUrl(model),
                    .headers = {},
                    .body = std::move(body),
                    .stop = std::move(stop),
                    .rateLimit = RateLimitRule::Status429OrResourceExhausted};
  return postToProvider(http(), post);
}

TranscriptionResult GeminiClient::transcribe(const TranscriptionRequest& request) {
  const ModelSettings& config = request.config;
  const std::string prompt = transcriptionPrompt(request);
  const auto parts = nlohmann::ordered_json::array(
      {geminiTextPart(prompt), geminiImagePart(request.imageBase64)});
  nlohmann::ordered_json body = buildGeminiBody(config, parts, true);
  if (request.lineBoxes) {
    // These fields are set after the merge, so they replace custom parameters of the same names.
    body["generationConfig"]["responseMimeType"] = "application/json";
    body["generationConfig"]["responseJsonSchema"] = request.lineBoxes->schema();
  }
  const GeminiReply reply =
      readGeminiReply(send(config.model, std::move(body), request.stop), config.model, prices());
  TranscriptionResult result;
  result.model = config.model;
  applyTranscriptionText(reply.text, request, result);
  result.cost = reply.cost;
  result.finishReason = reply.finishReason;
  return result;
}

CleanupResult GeminiClient::cleanup(const CleanupRequest& request) {
  const ModelSettings& config = request.config;
  auto parts = nlohmann::ordered_json::array({geminiTextPart(request.textPrompt)});
  if (request.imageBase64) parts.push_back(geminiImagePart(*request.imageBase64));
  const GeminiReply reply = readGeminiReply(
      send(config.model, buildGeminiBody(config, parts, false), request.stop), config.model,
      prices());
  // Gemini gives no refusal and no reasoning-only flag here, so an empty clean-up is explained
  // only by its finish reason, such as "SAFETY" or "RECITATION".
  return {.text = engine::stripFences(reply.text),
          .model = config.model,
          .cost = reply.cost,
          .finishReason = reply.finishReason,
          .refusal = std::nullopt,
          .reasoningOnly = false};
}

}  // namespace quillmark::engine
