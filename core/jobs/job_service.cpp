/*
 * Maps job states to their names and builds a provider's batch service: Anthropic gets
 * AnthropicJobs, and any other BatchService value gets GeminiJobs. The factory captures the client
 * services by value, so every service it makes gets the same ones.
 */
#include "core/jobs/job_service.hpp"

#include "core/jobs/anthropic_jobs.hpp"
#include "core/jobs/gemini_jobs.hpp"

namespace quillmark::jobs {

const char* jobStateName(JobState state) {
  switch (state) {
    case JobState::Running: return "running";
    case JobState::Ended: return "ended";
    case JobState::Failed: return "failed";
    case JobState::Cancelled: return "cancelled";
    case JobState::Expired: return "expired";
  }
  // Reached only when the state holds a value outside the enumerators, which then reads as
  // "running".
  return "running";
}

std::unique_ptr<JobService> createJobService(BatchService service, std::string apiKey,
                                             engine::ClientServices services, std::stop_token stop) {
  if (service == BatchService::Anthropic) {
    return std::make_unique<AnthropicJobs>(std::move(apiKey), services, std::move(stop));
  }
  return std::make_unique<GeminiJobs>(std::move(apiKey), services, std::move(stop));
}

JobServiceFactory defaultJobServices(engine::ClientServices services) {
  return [services](BatchService service, const std::string& apiKey) {
    // No stop token is passed, so services made by the factory use a default token that never asks
    // them to stop.
    return createJobService(service, apiKey, services);
  };
}

}  // namespace quillmark::jobs
