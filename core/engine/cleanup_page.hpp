#pragma once
// Cleaning up the OCR text of one page with the user's clean-up model. The library's page
// clean-up and its batch clean-up build on this.

#include "core/engine/model_settings.hpp"
#include "core/engine/provider_client.hpp"

#include <optional>
#include <stop_token>
#include <string>

namespace quillmark::engine {

// Reasoning models spend part of the output limit before answering, so clean-up asks for at
// least this many tokens.
inline constexpr long long kReasoningCleanupMaxTokens = 32'000;

// After "{model}: ", for an answer that loops instead of finishing the page.
inline constexpr const char* kRepeatedPassagesMessage =
    "The model repeated the same passages over and over instead of finishing the page, so nothing was saved. Try "
    "a different model.";

struct CleanupPageRequest {
  std::string ocrText;
  std::optional<std::string> imageBase64;
  std::string mode;          // "text" or "text-image"
  std::string providerName;  // provider identifier
  std::string apiKey;
  std::string baseUrl;       // the local server's; empty elsewhere
  ModelSettings primaryModel;
  std::optional<std::string> modelOverride;
  std::optional<std::string> promptTemplate;  // empty means the default clean-up prompt
  std::stop_token stop;
  bool allowEmpty = false;
  ClientServices services = defaultClientServices();
};

struct CleanupPageResult {
  std::string cleanedText;
  std::string model;
  std::string provider;
  std::optional<double> cost;
};

// Whether the provider's model reasons before answering (see kReasoningCleanupMaxTokens).
bool isReasoningModel(std::string_view providerId, std::string_view model);

// The model settings a clean-up request goes out with: the chosen model, and a reasoning
// model's output limit raised to kReasoningCleanupMaxTokens.
ModelSettings cleanupModelSettings(const CleanupPageRequest& request);

// Throws util::Error with the user's message for a page without OCR text, a missing image, an
// empty reply; CleanupError (with its cost) for a reply cut off at the limit or looping; and
// whatever the client throws.
CleanupPageResult cleanupPage(const CleanupPageRequest& request);

}  // namespace quillmark::engine
