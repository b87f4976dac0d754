#pragma once
// The check of provider batch jobs for the whole app: every submitted batch of the working
// folder, whichever window (or quillmark-cli) sent it, so jobs of a window since closed are
// still collected. Checks never overlap; the report goes to every window as "qm:jobs"
// {waiting: [progress], finished: [batch ids], logs: [entries]} and is kept for windows that
// open later (jobs_state).

#include "core/jobs/batch_service.hpp"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace quillmark::host {

class HostServices;

inline constexpr const char* kJobsEvent = "qm:jobs";

// One check (any worker thread). A `timed` check is skipped when the last one found nothing
// waiting; a check already running makes this one a no-op. Returns the report sent, or null
// when skipped. `services` may be null (tests).
nlohmann::json checkProviderJobs(HostServices* services, bool timed);

// The waiting batches of the last check: [progress].
nlohmann::json lastJobProgress();

// The stored API key of a batch service's provider; std::nullopt when there is none or no
// credential store to ask.
std::optional<std::string> storedBatchKey(jobs::BatchService service);

}  // namespace quillmark::host
