#pragma once
// Google's Gemini generateContent, and the body builder and reply reader that its batch jobs
// reuse.

#include "core/engine/provider_client.hpp"

namespace quillmark::engine {

class GeminiClient final : public ProviderClient {
public:
  using ProviderClient::ProviderClient;

  TranscriptionResult transcribe(const TranscriptionRequest& request) override;
  CleanupResult cleanup(const CleanupRequest& request) override;
  std::string_view messageName() const override { return "Google"; }
  std::string_view className() const override { return "GeminiClient"; }

private:
  // The request address of a model, with the key as the `key` query parameter. Both are
  // percent-encoded so neither can change the address.
  std::string getApiUrl(std::string_view model) const;
  nlohmann::json send(std::string_view model, nlohmann::ordered_json body, std::stop_token stop);
};

nlohmann::ordered_json geminiTextPart(std::string_view prompt);
nlohmann::ordered_json geminiImagePart(std::string_view imageBase64);

// For transcription (`mergeCustom`), custom parameters go into generationConfig.
nlohmann::ordered_json buildGeminiBody(const ModelSettings& config,
                                       const nlohmann::ordered_json& parts, bool mergeCustom);

struct GeminiReply {
  std::string text;  // raw; thought parts left out
  std::optional<double> cost;
  std::optional<std::string> finishReason;
};

// Throws util::Error "Content blocked by Google safety filters: {blockReason}" when the prompt
// was blocked.
GeminiReply readGeminiReply(const nlohmann::json& response, std::string_view model,
                            const catalogue::PriceLookup& prices, double costMultiplier = 1.0);

}  // namespace quillmark::engine
