/*
 * Cleans one page's OCR text through the chosen provider and turns the reply into a result or an
 * error. cleanupPage checks its input, takes its settings from cleanupModelSettings (which raises
 * the output limit for models that isReasoningModel flags), fills the prompt, and sends it through
 * a provider client. A blank reply becomes a util::Error whose wording emptyReplyMessage picks. A
 * reply cut at the limit or looping throws CleanupError carrying the reply's cost.
 */
#include "core/engine/cleanup_page.hpp"

#include "core/engine/anthropic_models.hpp"
#include "core/engine/cleanup_error.hpp"
#include "core/engine/cleanup_prompt.hpp"
#include "core/engine/default_prompts.hpp"
#include "core/engine/repetition.hpp"
#include "core/engine/reply_text.hpp"
#include "core/state/providers.hpp"
#include "core/util/error.hpp"
#include "core/util/text_helpers.hpp"

#include <algorithm>

namespace quillmark::engine {
namespace {

using util::Error;
using util::ErrorKind;

// Matches "gemini-" at `at`, followed by "2.5" or a major from 3 to 9. So "gemini-2.5-pro" and
// "gemini-3-flash" match, but "gemini-2.0-flash" does not.
bool isLaterGemini(std::string_view name, std::size_t at) {
  constexpr std::string_view kGemini = "gemini-";
  if (name.substr(at, kGemini.size()) != kGemini) return false;
  const std::size_t next = at + kGemini.size();
  if (name.substr(next, 3) == "2.5") return true;
  return next < name.size() && name[next] >= '3' && name[next] <= '9';
}

bool isReasoningGemini(std::string_view name) {
  // Every occurrence is tried, so a prefixed name such as "models/gemini-2.5-pro" matches too.
  // Searching from at + 1 moves past each hit.
  for (auto at = name.find("gemini-"); at != std::string_view::npos; at = name.find("gemini-", at + 1)) {
    if (isLaterGemini(name, at)) return true;
  }
  return false;
}

std::string emptyReplyMessage(const std::string& model, const CleanupResult& reply) {
  // Checks run in a fixed order: refusal, then output limit, safety block, reasoning only, any
  // other non-"stop" finish, and finally the generic message.
  const std::string finish = reply.finishReason.value_or("");
  if (reply.refusal && !reply.refusal->empty()) {
    return model + " declined to clean this page: " + *reply.refusal;
  }
  if (isLimitFinish(finish)) {
    return model + " hit the Max Tokens limit before writing any text. Raise Max Tokens in "
                   "Settings > Models.";
  }
  const std::string lower = util::asciiLower(finish);
  // Lower-casing makes "SAFETY" or "CONTENT_FILTER" match as substrings and "RECITATION" match
  // exactly.
  if (lower.find("safety") != std::string::npos || lower.find("content_filter") != std::string::npos ||
      lower == "recitation") {
    return model + " blocked this page as unsafe content (" + finish + "). Try a different model.";
  }
  if (reply.reasoningOnly) {
    return model + " spent its whole reply on reasoning and returned no cleaned text. Raise Max "
                   "Tokens, or pick a model that does not reason before answering.";
  }
  if (!finish.empty() && finish != "stop") {
    return model + " returned no text (stopped with \"" + finish + "\").";
  }
  return model + " returned an empty response. The page may be too long for the model's output "
                 "limit, or the model may not handle this content.";
}

}  // namespace

ModelSettings cleanupModelSettings(const CleanupPageRequest& request) {
  ModelSettings config = request.primaryModel;
  // An empty override keeps the primary model.
  if (request.modelOverride && !request.modelOverride->empty()) config.model = *request.modelOverride;
  if (isReasoningModel(request.providerName, config.model)) {
    // A disabled limit counts as 0, so a reasoning model gets max(0, 32,000) = 32,000, while a
    // configured 50,000 stays. The limit is always switched on.
    const long long configured = config.maxTokensEnabled ? config.maxTokens.value_or(0) : 0;
    config.maxTokensEnabled = true;
    config.maxTokens = std::max(configured, kReasoningCleanupMaxTokens);
  }
  return config;
}

bool isReasoningModel(std::string_view providerId, std::string_view model) {
  using state::ProviderKind;
  if (state::isProvider(providerId, ProviderKind::Anthropic)) {
    return isAnthropicEffortCapable(normalizeAnthropicModel(model));
  }
  // Google names are checked as given, without normalisation.
  if (state::isProvider(providerId, ProviderKind::Google)) return isReasoningGemini(model);
  // Providers other than Anthropic, Google and OpenRouter never count as reasoning.
  if (!state::isProvider(providerId, ProviderKind::OpenRouter)) return false;
  constexpr std::string_view kAnthropic = "anthropic/";
  if (model.starts_with(kAnthropic)) {
    // For example, "anthropic/claude-sonnet-4.5" becomes "claude-sonnet-4-5", which is effort
    // capable, so the result is true.
    return isAnthropicEffortCapable(normalizeAnthropicModel(model.substr(kAnthropic.size())));
  }
  constexpr std::string_view kGoogle = "google/";
  // Under OpenRouter, a Gemini name counts only directly after "google/".
  return model.starts_with(kGoogle) && isLaterGemini(model, kGoogle.size());
}

CleanupPageResult cleanupPage(const CleanupPageRequest& request) {
  if (util::isBlank(request.ocrText)) throw Error(ErrorKind::Invalid, "No OCR text on this page to clean up");
  // Only the exact mode "text-image" sends the image; any other mode is text only.
  const bool withImage = request.mode == kTextImageMode;
  if (withImage && (!request.imageBase64 || request.imageBase64->empty())) {
    throw Error(ErrorKind::Invalid, "Image is required for text+image cleanup mode");
  }
  const ModelSettings config = cleanupModelSettings(request);
  const auto client =
      createProviderClient(request.providerName, request.apiKey, request.baseUrl, request.services);
  const std::string_view promptTemplate =
      request.promptTemplate ? std::string_view(*request.promptTemplate) : kDefaultCleanupPrompt;
  CleanupRequest cleanupRequest{
      .textPrompt = fillCleanupPrompt(promptTemplate, request.ocrText, request.mode),
      .imageBase64 = withImage ? request.imageBase64 : std::nullopt,
      .config = config,
      .stop = request.stop};
  const CleanupResult reply = client->cleanup(cleanupRequest);
  const std::string& model = config.model;
  // The limit check is computed once because both the empty-reply branch and the non-empty branch
  // need it.
  const bool limitFinish = isLimitFinish(reply.finishReason.value_or(""));

  if (util::isBlank(reply.text)) {
    // A blank reply is accepted only with allowEmpty and no limit finish. It then returns empty
    // text but keeps the cost.
    if (!(request.allowEmpty && !limitFinish)) throw Error(ErrorKind::Provider, emptyReplyMessage(model, reply));
    return {"", reply.model, request.providerName, reply.cost};
  }
  if (limitFinish) {
    // The message shows the configured limit with separators, or 0 when none is set.
    throw CleanupError(model + " was cut off at the Max Tokens limit (" +
                           util::withThousandsSeparators(config.maxTokens.value_or(0)) +
                           ") before finishing the page, so nothing was saved. Raise Max Tokens "
                           "in Settings > Models.",
                       reply.cost);
  }
  // Repetition is judged against the OCR text, so passages repeated in the source page are not by
  // themselves a loop.
  if (isRepetitive(reply.text, request.ocrText)) {
    throw CleanupError(model + ": " + kRepeatedPassagesMessage, reply.cost);
  }
  return {reply.text, reply.model, request.providerName, reply.cost};
}

}  // namespace quillmark::engine
