#pragma once
// The chat-completions shape that OpenRouter, OpenAI and local servers share: a user message
// of a text part and a data-URL image part, and the first choice's message in the reply.

#include "core/engine/model_settings.hpp"
#include "core/engine/provider_client.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace quillmark::engine {

// [{"role": "user", "content": [text part, image part when there is one]}]
nlohmann::ordered_json chatMessages(std::string_view prompt,
                                    std::optional<std::string_view> imageBase64);

// Copies every custom parameter onto `body`; a parameter may replace any field, `model` too.
void mergeCustomParameters(nlohmann::ordered_json& body, const ModelSettings& config);

// The strict json_schema response format that asks for line positions.
nlohmann::ordered_json lineResponseFormat(const nlohmann::ordered_json& schema);

// What every chat-completions transcription adds to its provider's body: the custom
// parameters, then the line-position response format when positions are asked for.
void addChatRequestExtras(nlohmann::ordered_json& body, const TranscriptionRequest& request);

// choices[0], or nullptr.
const nlohmann::json* firstChoice(const nlohmann::json& reply);
// choices[0].message.content as text; empty when missing.
std::string firstChoiceText(const nlohmann::json& reply);

// The model, text and finish reason of a chat-completions reply to a transcription; the cost
// is the provider's to read.
TranscriptionResult chatTranscriptionResult(const nlohmann::json& reply, const TranscriptionRequest& request);
// The model, text without code fences, finish reason and refusal of a chat-completions reply
// to a clean-up; the cost is the provider's to read.
CleanupResult chatCleanupResult(const nlohmann::json& reply, const CleanupRequest& request);

}  // namespace quillmark::engine
