/*
 * Builds the OpenAI-style chat-completions request parts and reads the reply's first choice.
 * chatMessages makes the single user message, and addChatRequestExtras layers custom parameters
 * and then the line-position response format onto a provider's body. The reply readers all start
 * from firstChoice, so a reply without choices yields empty text and unset finish reason and
 * refusal fields rather than an error.
 */
#include "core/engine/chat_completions.hpp"

#include "core/engine/json_read.hpp"
#include "core/engine/reply_text.hpp"

namespace quillmark::engine {

nlohmann::ordered_json chatMessages(std::string_view prompt,
                                    std::optional<std::string_view> imageBase64) {
  nlohmann::ordered_json content = nlohmann::ordered_json::array();
  content.push_back({{"type", "text"}, {"text", prompt}});
  if (imageBase64) {
    // The image always goes out labelled as JPEG in a data URL, whatever bytes the base64 holds.
    content.push_back({{"type", "image_url"},
                       {"image_url", {{"url", "data:image/jpeg;base64," + std::string(*imageBase64)}}}});
  }
  return nlohmann::ordered_json::array({{{"role", "user"}, {"content", content}}});
}

void addChatRequestExtras(nlohmann::ordered_json& body, const TranscriptionRequest& request) {
  mergeCustomParameters(body, request.config);
  // This runs after the custom parameters, so the line schema replaces any custom
  // "response_format".
  if (request.lineBoxes) body["response_format"] = lineResponseFormat(request.lineBoxes->schema());
}

void mergeCustomParameters(nlohmann::ordered_json& body, const ModelSettings& config) {
  // A later key overwrites an existing field of the same name.
  for (const auto& [key, value] : config.customParameters.items()) body[key] = value;
}

nlohmann::ordered_json lineResponseFormat(const nlohmann::ordered_json& schema) {
  return {{"type", "json_schema"},
          {"json_schema", {{"name", "lines"}, {"strict", true}, {"schema", schema}}}};
}

const nlohmann::json* firstChoice(const nlohmann::json& reply) {
  return firstElement(member(&reply, "choices"));
}

std::string firstChoiceText(const nlohmann::json& reply) {
  return stringMember(member(firstChoice(reply), "message"), "content").value_or("");
}

TranscriptionResult chatTranscriptionResult(const nlohmann::json& reply, const TranscriptionRequest& request) {
  TranscriptionResult result;
  result.model = request.config.model;
  // Transcription text goes through applyTranscriptionText, which gets the request and so may read
  // line positions, while clean-up text only has its fences stripped.
  applyTranscriptionText(firstChoiceText(reply), request, result);
  result.finishReason = stringMember(firstChoice(reply), "finish_reason");
  return result;
}

CleanupResult chatCleanupResult(const nlohmann::json& reply, const CleanupRequest& request) {
  const nlohmann::json* choice = firstChoice(reply);
  const nlohmann::json* message = member(choice, "message");
  CleanupResult result;
  result.model = request.config.model;
  result.text = stripFences(stringMember(message, "content").value_or(""));
  result.finishReason = stringMember(choice, "finish_reason");
  // The refusal is kept so that an empty clean-up can report the model's reason for declining.
  result.refusal = stringMember(message, "refusal");
  return result;
}

}  // namespace quillmark::engine
