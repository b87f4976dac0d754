/*
 * Builds live-run and resume requests from the settings and the caller's overrides. Both pick the
 * provider through runProviderId and resolve its key with findApiKey against the context's
 * credential store. Both build the provider part with runProvider before applying overrides. The
 * live run also clamps workers and cuts the queue for a test run.
 */
#include "core/frontend/run_requests.hpp"

#include "core/frontend/api_key.hpp"
#include "core/frontend/test_run.hpp"
#include "core/platform/credential_store.hpp"
#include "core/state/providers.hpp"
#include "core/util/error.hpp"

#include <algorithm>

namespace quillmark::frontend {
namespace {

// A missing key is the provider's to refuse: the run starts and its pages say why they failed,
// as they would for a key the provider no longer accepts.
std::string keyFor(const std::string& provider, const std::optional<std::string>& given,
                   const FrontendContext& context) {
  return findApiKey(provider, credentialsOf(context), given).value_or("");
}

processing::RunProvider runProvider(const AppSettings& settings, const std::string& id,
                                    std::vector<std::string> models, std::string apiKey) {
  processing::RunProvider provider;
  provider.id = id;
  // Throws Invalid for an id without an entry in settings.providers.
  provider.settings = settings.provider(id);
  provider.settings.apiKey = std::move(apiKey);
  // The selected models belong to the selected provider; another one uses its own primary.
  if (models.empty() && id == settings.selectedProvider) models = settings.selectedModels;
  provider.models = std::move(models);
  return provider;
}

}  // namespace

platform::CredentialStore& credentialsOf(const FrontendContext& context) {
  return context.credentials ? *context.credentials : platform::systemCredentialStore();
}

std::string runProviderId(const AppSettings& settings, const std::optional<std::string>& chosen) {
  // An empty chosen id counts as unset and takes the selected provider.
  const std::string id = chosen && !chosen->empty() ? *chosen : settings.selectedProvider;
  if (!state::isProviderId(id)) throw util::Error(util::ErrorKind::Invalid, "Unknown provider: " + id);
  return id;
}

processing::LiveRunRequest liveRunRequest(const AppSettings& settings, const RunOverrides& overrides,
                                          std::vector<images::QueueFile> queue, const FrontendContext& context) {
  const std::string id = runProviderId(settings, overrides.provider);
  processing::LiveRunRequest request;
  request.provider = runProvider(settings, id, overrides.models, keyFor(id, overrides.apiKey, context));
  // Dereferenced unchecked because runProviderId has already refused any id outside the table.
  const state::ProviderInfo& info = *state::lookupProvider(id);
  if (overrides.baseUrl && !overrides.baseUrl->empty() && info.serverAddress) {
    request.provider.settings.baseUrl = *overrides.baseUrl;
  }
  request.workingFolder = context.workingFolder;
  // Clamped whether chosen or taken from the settings: workers 8 gives kMaxThreadCount, while 0 or
  // -2 gives 1.
  request.threadCount = std::clamp(overrides.workers.value_or(settings.threadCount), 1, processing::kMaxThreadCount);
  request.name = overrides.name;
  if (overrides.pageLimit) {
    // A limit below 1 is refused rather than clamped; a limit of 5 cuts the queue with
    // testRunQueue to the documents holding the first five pages.
    if (*overrides.pageLimit < 1) throw util::Error(util::ErrorKind::Invalid, "The page limit must be at least 1");
    request.pageLimit = overrides.pageLimit;
    queue = testRunQueue(queue, *overrides.pageLimit);
  }
  request.linePositions = overrides.linePositions.value_or(settings.linePositions);
  request.queue = std::move(queue);
  request.pendingSourceFolder = overrides.sourceFolder;
  request.services.handles = context.handles;
  return request;
}

processing::ResumeRequest resumeRequest(const AppSettings& settings, const ResumeOverrides& overrides,
                                        const FrontendContext& context) {
  const std::string id = runProviderId(settings, overrides.provider);
  processing::ResumeRequest request;
  request.workingFolder = context.workingFolder;
  request.batchId = overrides.batchId;
  request.sourceFolder = overrides.sourceFolder;
  // Empty models make runProvider fill in the selected models when this is the selected provider,
  // hence the clear on the next line.
  request.provider = runProvider(settings, id, {}, keyFor(id, overrides.apiKey, context));
  request.provider.models.clear();  // a resume uses the configured primary model alone
  if (overrides.model) request.provider.settings.primaryModel.model = *overrides.model;
  if (overrides.baseUrl) request.provider.settings.baseUrl = *overrides.baseUrl;
  // Workers and line positions come straight from the settings; a resume takes no override for
  // either.
  request.threadCount = settings.threadCount;
  request.linePositions = settings.linePositions;
  request.services.handles = context.handles;
  return request;
}

}  // namespace quillmark::frontend
