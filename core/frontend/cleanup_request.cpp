/*
 * Builds clean-up requests. cleanupRequest merges a provider's stored settings with the caller's
 * overrides and the settings' prompt. cleanupPageRequest first resolves the selected provider and
 * its stored key, then hands them to cleanupRequest.
 */
#include "core/frontend/cleanup_request.hpp"

#include "core/frontend/api_key.hpp"
#include "core/state/providers.hpp"
#include "core/util/error.hpp"

namespace quillmark::frontend {

engine::CleanupPageRequest cleanupRequest(const AppSettings& settings, const std::string& provider,
                                          std::string apiKey, const CleanupOverrides& overrides) {
  // Throws Invalid for a provider absent from the settings, before any field is filled.
  const engine::ProviderSettings& stored = settings.provider(provider);
  engine::CleanupPageRequest request;
  request.providerName = provider;
  request.apiKey = std::move(apiKey);
  request.baseUrl = stored.baseUrl;
  const state::ProviderInfo* info = state::lookupProvider(provider);
  // A base-URL override counts only when it is non-empty and the provider has a server address;
  // otherwise the stored address stays.
  if (overrides.baseUrl && !overrides.baseUrl->empty() && info && info->serverAddress) {
    request.baseUrl = *overrides.baseUrl;
  }
  request.primaryModel = stored.primaryModel;
  if (overrides.model && !overrides.model->empty()) request.modelOverride = *overrides.model;
  // An empty cleanupPrompt leaves promptTemplate at the request's own default.
  if (!settings.cleanupPrompt.empty()) request.promptTemplate = settings.cleanupPrompt;
  return request;
}

engine::CleanupPageRequest cleanupPageRequest(const AppSettings& settings, platform::CredentialStore& store,
                                              const std::optional<std::string>& model) {
  const state::ProviderInfo* info = state::lookupProvider(settings.selectedProvider);
  if (!info) throw util::Error(util::ErrorKind::Invalid, "No provider configured.", "NoProvider");
  auto key = findApiKey(settings.selectedProvider, store);
  // findApiKey gives "" for a provider needing no key, so only a needed but missing key reaches
  // this error.
  if (!key) {
    throw util::Error(util::ErrorKind::Invalid,
                      "Add a " + std::string(info->label) + " API key in Settings before running AI cleanup.", "NoApiKey");
  }
  return cleanupRequest(settings, settings.selectedProvider, std::move(*key), {.model = model});
}

}  // namespace quillmark::frontend
