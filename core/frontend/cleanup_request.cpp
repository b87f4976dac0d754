#include "core/frontend/cleanup_request.hpp"

#include "core/frontend/api_key.hpp"
#include "core/state/providers.hpp"
#include "core/util/error.hpp"

namespace quillmark::frontend {

engine::CleanupPageRequest cleanupPageRequest(const AppSettings& settings, platform::CredentialStore& store,
                                              const std::optional<std::string>& model) {
  const state::ProviderInfo* info = state::lookupProvider(settings.selectedProvider);
  if (!info) throw util::Error(util::ErrorKind::Invalid, "No provider configured.", "NoProvider");
  const auto key = findApiKey(settings.selectedProvider, store);
  if (!key) {
    throw util::Error(util::ErrorKind::Invalid,
                      "Add a " + std::string(info->label) + " API key in Settings before running AI cleanup.", "NoApiKey");
  }
  const engine::ProviderSettings& provider = settings.provider(settings.selectedProvider);
  engine::CleanupPageRequest request;
  request.providerName = settings.selectedProvider;
  request.apiKey = *key;
  request.baseUrl = provider.baseUrl;
  request.primaryModel = provider.primaryModel;
  if (model && !model->empty()) request.modelOverride = *model;
  if (!settings.cleanupPrompt.empty()) request.promptTemplate = settings.cleanupPrompt;
  return request;
}

}  // namespace quillmark::frontend
