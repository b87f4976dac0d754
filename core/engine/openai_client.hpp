/*
 * Declares the OpenAI chat completions client, which takes ProviderClient's constructors. Beside
 * it are the free functions that build its request body and decide whether sampling values are
 * left out.
 */
#pragma once
// OpenAI's chat completions.

#include "core/engine/provider_client.hpp"

namespace quillmark::engine {

class OpenAIClient final : public ProviderClient {
public:
  using ProviderClient::ProviderClient;

  TranscriptionResult transcribe(const TranscriptionRequest& request) override;
  CleanupResult cleanup(const CleanupRequest& request) override;
  std::string_view messageName() const override { return "OpenAI"; }
  std::string_view className() const override { return "OpenAIClient"; }

private:
  nlohmann::json post(nlohmann::ordered_json body, std::stop_token stop);
  // Prices the reply's usage token counts from the catalogue for `model` under the provider
  // "openai".
  std::optional<double> tokenCost(const nlohmann::json& reply, const std::string& model) const;
};

// Reasoning models (gpt-5 and later, o-series) refuse sampling values.
bool openAIRejectsSampling(std::string_view model);

nlohmann::ordered_json buildOpenAIBody(const ModelSettings& config, std::string_view prompt,
                                       std::optional<std::string_view> imageBase64);

}  // namespace quillmark::engine
