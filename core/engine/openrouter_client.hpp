#pragma once
// OpenRouter's chat completions. It reports the price of each request itself.

#include "core/engine/provider_client.hpp"

namespace quillmark::engine {

// Sent as the referrer so that OpenRouter can attribute the traffic.
inline constexpr std::string_view kProductWebAddress = "https://quillmark.app";
inline constexpr std::string_view kProductTitle = "Quillmark";

class OpenRouterClient final : public ProviderClient {
public:
  using ProviderClient::ProviderClient;

  TranscriptionResult transcribe(const TranscriptionRequest& request) override;
  CleanupResult cleanup(const CleanupRequest& request) override;
  std::string_view messageName() const override { return "OpenRouter"; }
  std::string_view className() const override { return "OpenRouterClient"; }

private:
  nlohmann::json post(nlohmann::ordered_json body, std::stop_token stop);
  std::optional<double> tokenCost(const nlohmann::json& usage, const std::string& model) const;
};

nlohmann::ordered_json buildOpenRouterBody(const ModelSettings& config, std::string_view prompt,
                                           std::optional<std::string_view> imageBase64);

}  // namespace quillmark::engine
