/*
 * Maps provider ids to the two batch services through the provider table, and maps a service back
 * to its provider id and short label.
 */
#include "core/jobs/batch_service.hpp"

#include "core/state/providers.hpp"

namespace quillmark::jobs {
namespace {

state::ProviderKind kindOf(BatchService service) {
  // Any service other than Anthropic maps to the Google entry.
  return service == BatchService::Anthropic ? state::ProviderKind::Anthropic : state::ProviderKind::Google;
}

}  // namespace

std::optional<BatchService> batchServiceOf(std::string_view providerId) {
  const state::ProviderInfo* info = state::lookupProvider(providerId);
  // An unknown id, or a provider not marked batchJobs, gives nullopt.
  if (info == nullptr || !info->batchJobs) return std::nullopt;
  if (info->kind == state::ProviderKind::Anthropic) return BatchService::Anthropic;
  if (info->kind == state::ProviderKind::Google) return BatchService::Google;
  // The provider table marks a batch service this module does not speak.
  return std::nullopt;
}

std::string providerIdOf(BatchService service) { return std::string(state::providerInfo(kindOf(service)).id); }

std::string displayNameOf(BatchService service) {
  return std::string(state::providerInfo(kindOf(service)).shortLabel);
}

}  // namespace quillmark::jobs
