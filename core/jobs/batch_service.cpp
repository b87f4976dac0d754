#include "core/jobs/batch_service.hpp"

namespace quillmark::jobs {
namespace {

constexpr std::string_view kAnthropicId = "anthropic";
constexpr std::string_view kGoogleId = "google";

}  // namespace

std::optional<BatchService> batchServiceOf(std::string_view providerId) {
  if (providerId == kAnthropicId) return BatchService::Anthropic;
  if (providerId == kGoogleId) return BatchService::Google;
  return std::nullopt;
}

std::string providerIdOf(BatchService service) {
  return std::string(service == BatchService::Anthropic ? kAnthropicId : kGoogleId);
}

std::string displayNameOf(BatchService service) {
  return service == BatchService::Anthropic ? "Anthropic" : "Google";
}

}  // namespace quillmark::jobs
