#pragma once
// An OpenAI-compatible model server on the user's own machine. It has no prices and no
// structured output.

#include "core/engine/provider_client.hpp"

namespace quillmark::engine {

inline constexpr std::string_view kDefaultLocalBaseUrl = "http://localhost:11434/v1";

class LocalServerClient final : public ProviderClient {
public:
  // An empty base URL means kDefaultLocalBaseUrl.
  LocalServerClient(std::string apiKey, std::string baseUrl, ClientServices services = {});

  TranscriptionResult transcribe(const TranscriptionRequest& request) override;
  CleanupResult cleanup(const CleanupRequest& request) override;
  std::string_view messageName() const override { return "Local model"; }
  std::string_view className() const override { return "LocalServerClient"; }
  // The chat completions address: trailing slashes removed, "/chat/completions" added once.
  const std::string& baseUrl() const { return baseUrl_; }

private:
  nlohmann::json post(nlohmann::ordered_json body, std::stop_token stop);
  std::string baseUrl_;
};

nlohmann::ordered_json buildLocalBody(const ModelSettings& config, std::string_view prompt,
                                      std::optional<std::string_view> imageBase64);

}  // namespace quillmark::engine
