#pragma once
// The providers that run batch jobs, and the limits and price those jobs share.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillmark::jobs {

enum class BatchService { Anthropic, Google };

// Batch results cost about half the live price.
inline constexpr double kBatchPriceMultiplier = 0.5;

// A line that would take a job past either limit starts the next job.
struct JobLimits {
  static constexpr std::size_t kMaxRequests = 5000;
  static constexpr std::size_t kMaxCharacters = std::size_t{100} * 1024 * 1024;

  std::size_t maxRequests = kMaxRequests;
  std::size_t maxCharacters = kMaxCharacters;  // sum of the JSON lines' lengths
};

// std::nullopt for a provider the provider table does not mark as running batch jobs.
std::optional<BatchService> batchServiceOf(std::string_view providerId);
// "anthropic", "google": the provider id records and settings use.
std::string providerIdOf(BatchService service);
// "Anthropic", "Google": the provider table's short label, as messages show it.
std::string displayNameOf(BatchService service);

}  // namespace quillmark::jobs
