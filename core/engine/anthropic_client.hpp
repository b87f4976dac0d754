#pragma once
// Anthropic's Messages API, and the body builders and reply reader that its batch jobs reuse.

#include "core/engine/provider_client.hpp"

namespace quillmark::engine {

inline constexpr long long kAnthropicDefaultMaxTokens = 8192;  // the API requires a limit

class AnthropicClient final : public ProviderClient {
public:
  using ProviderClient::ProviderClient;

  TranscriptionResult transcribe(const TranscriptionRequest& request) override;
  CleanupResult cleanup(const CleanupRequest& request) override;
  std::string_view messageName() const override { return "Anthropic"; }
  std::string_view className() const override { return "AnthropicClient"; }

private:
  nlohmann::json send(nlohmann::ordered_json body, std::stop_token stop);
};

// The headers of every Anthropic request besides Content-Type: the API version, the
// direct-access header and the key. The batch jobs send the same.
platform::HttpHeaders anthropicHeaders(const std::string& apiKey);

// Text part, then image part.
nlohmann::ordered_json anthropicTranscriptionContent(std::string_view prompt,
                                                     std::string_view imageBase64);
// Image part first when there is one, then the text part.
nlohmann::ordered_json anthropicCleanupContent(std::string_view prompt,
                                               std::optional<std::string_view> imageBase64);

nlohmann::ordered_json buildAnthropicBody(const ModelSettings& config,
                                          const nlohmann::ordered_json& content,
                                          bool mergeCustom);
// The body without custom parameters; effort-capable models are asked for low effort.
nlohmann::ordered_json buildAnthropicCleanupBody(const ModelSettings& config,
                                                 const nlohmann::ordered_json& content);

struct AnthropicReply {
  std::string text;  // raw, before fence stripping
  std::optional<double> cost;
  std::optional<std::string> finishReason;
  std::optional<std::string> refusal;
  bool reasoningOnly = false;
};

// Reads a message (a single reply, or one result of a batch, which passes 0.5).
AnthropicReply readAnthropicReply(const nlohmann::json& message, std::string_view model,
                                  const catalogue::PriceLookup& prices, double costMultiplier = 1.0);

}  // namespace quillmark::engine
