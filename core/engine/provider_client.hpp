#pragma once
// One request to one AI provider: a page image to transcribe, or a page of OCR text to clean
// up. Each provider has its own client; everything above works with the uniform records here.
// Clients hold only their key (and the local client its address); they are stateless and may
// be used from any number of threads at once.

#include "core/catalogue/price_lookup.hpp"
#include "core/engine/model_settings.hpp"
#include "core/platform/http_client.hpp"

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>

namespace quillmark::engine {

// How to ask a model for line positions and read them back. The line-position module supplies
// it; the OpenRouter, OpenAI and Gemini clients honour it, the others ignore it.
class LinePositionRequest {
public:
  struct Parsed {
    std::string text;
    nlohmann::ordered_json lines;  // the line records
  };

  virtual ~LinePositionRequest() = default;
  // The prompt with the line-position instruction added.
  virtual std::string promptWithInstruction(std::string_view prompt) const = 0;
  // The JSON schema the reply must follow.
  virtual nlohmann::ordered_json schema() const = 0;
  // Empty when the reply cannot be read.
  virtual std::optional<Parsed> parse(std::string_view reply) const = 0;
};

struct TranscriptionRequest {
  std::string imageBase64;  // JPEG, no data-URL prefix
  ModelSettings config;
  std::stop_token stop;
  const LinePositionRequest* lineBoxes = nullptr;  // borrowed for the call
};

struct TranscriptionResult {
  std::string text;
  std::optional<nlohmann::ordered_json> lines;  // only when line positions were asked for
  std::string model;                            // as configured, not as normalised for sending
  std::optional<double> cost;                   // US dollars; empty means unknown
  std::optional<std::string> finishReason;      // the provider's own value
};

struct CleanupRequest {
  std::string textPrompt;  // the complete clean-up prompt
  std::optional<std::string> imageBase64;
  ModelSettings config;
  std::stop_token stop;
};

struct CleanupResult {
  std::string text;  // fences already stripped
  std::string model;
  std::optional<double> cost;
  std::optional<std::string> finishReason;
  std::optional<std::string> refusal;
  bool reasoningOnly = false;  // the reply held reasoning but no text
};

// What a client sends through and prices with. Both are borrowed and must outlive the client.
struct ClientServices {
  platform::HttpClient* http = nullptr;
  const catalogue::PriceLookup* prices = nullptr;
};

// The process-wide libcurl client and the built-in prices.
ClientServices defaultClientServices();

class ProviderClient {
public:
  ProviderClient(std::string apiKey, ClientServices services);
  virtual ~ProviderClient() = default;

  // Throw RateLimitError, util::CancelledError, or util::Error with the message the user sees.
  virtual TranscriptionResult transcribe(const TranscriptionRequest& request) = 0;
  virtual CleanupResult cleanup(const CleanupRequest& request);

  // The name used in this client's error messages: "OpenRouter", "Google", ...
  virtual std::string_view messageName() const = 0;
  virtual std::string_view className() const = 0;

  static std::string extractTranscription(std::string_view reply);
  static std::string stripFences(std::string_view reply);

protected:
  const std::string& apiKey() const { return apiKey_; }
  platform::HttpClient& http() const { return *services_.http; }
  const catalogue::PriceLookup& prices() const { return *services_.prices; }

private:
  std::string apiKey_;
  ClientServices services_;
};

// The prompt a transcription sends: the model's prompt, followed by the line-position
// instruction when positions are asked for.
std::string transcriptionPrompt(const TranscriptionRequest& request);

// Sets the result's text (and lines) from the reply: line positions when they were asked for
// (empty text when the reply cannot be read), else the extracted transcription.
void applyTranscriptionText(std::string_view reply, const TranscriptionRequest& request,
                            TranscriptionResult& result);

// "openrouter", "openai", "anthropic", "google" or "local"; `baseUrl` matters only for local
// (empty means the default local server). Throws util::Error "Unknown provider: {id}".
std::unique_ptr<ProviderClient> createProviderClient(std::string_view providerId,
                                                     std::string apiKey, std::string baseUrl = {},
                                                     ClientServices services = defaultClientServices());

}  // namespace quillmark::engine
