/*
 * Provides the shared base for provider clients and picks the concrete client by provider id. The
 * constructor fills any null service with the process-wide defaults, so callers may pass an empty
 * ClientServices. The transcription helpers choose the prompt and read the reply according to
 * whether line positions were asked for.
 */
#include "core/engine/provider_client.hpp"

#include "core/engine/anthropic_client.hpp"
#include "core/engine/gemini_client.hpp"
#include "core/engine/local_server_client.hpp"
#include "core/engine/openai_client.hpp"
#include "core/engine/openrouter_client.hpp"
#include "core/engine/reply_text.hpp"
#include "core/util/error.hpp"

namespace quillmark::engine {

ClientServices defaultClientServices() {
  // One libcurl client, shared by every client built with the defaults.
  static platform::CurlHttpClient http;
  return {&http, &catalogue::modelPrices()};
}

ProviderClient::ProviderClient(std::string apiKey, ClientServices services)
    : apiKey_(std::move(apiKey)), services_(services) {
  // The defaults are fetched even when both services are given.
  const ClientServices defaults = defaultClientServices();
  if (!services_.http) services_.http = defaults.http;
  if (!services_.prices) services_.prices = defaults.prices;
}

CleanupResult ProviderClient::cleanup(const CleanupRequest&) {
  // Clients without a clean-up override fail with an internal error that names their class.
  throw util::Error(util::ErrorKind::Internal,
                    std::string(className()) + " does not implement OCR cleanup");
}

std::string ProviderClient::extractTranscription(std::string_view reply) {
  // Qualified with engine:: so the call reaches the namespace function, not this static member.
  return engine::extractTranscription(reply);
}

std::string ProviderClient::stripFences(std::string_view reply) { return engine::stripFences(reply); }

std::string transcriptionPrompt(const TranscriptionRequest& request) {
  return request.lineBoxes ? request.lineBoxes->promptWithInstruction(request.config.prompt)
                           : request.config.prompt;
}

void applyTranscriptionText(std::string_view reply, const TranscriptionRequest& request,
                            TranscriptionResult& result) {
  if (!request.lineBoxes) {
    result.text = engine::extractTranscription(reply);
    return;
  }
  // When the reply cannot be parsed, text and lines are left as they were.
  if (auto parsed = request.lineBoxes->parse(reply)) {
    result.text = std::move(parsed->text);
    result.lines = std::move(parsed->lines);
  }
}

std::unique_ptr<ProviderClient> createProviderClient(std::string_view providerId,
                                                     std::string apiKey, std::string baseUrl,
                                                     ClientServices services) {
  if (providerId == "openrouter") return std::make_unique<OpenRouterClient>(std::move(apiKey), services);
  if (providerId == "openai") return std::make_unique<OpenAIClient>(std::move(apiKey), services);
  if (providerId == "anthropic") return std::make_unique<AnthropicClient>(std::move(apiKey), services);
  if (providerId == "google") return std::make_unique<GeminiClient>(std::move(apiKey), services);
  // Only the local client takes baseUrl; the other ids ignore it.
  if (providerId == "local") {
    return std::make_unique<LocalServerClient>(std::move(apiKey), std::move(baseUrl), services);
  }
  throw util::Error(util::ErrorKind::Invalid, "Unknown provider: " + std::string(providerId));
}

}  // namespace quillmark::engine
