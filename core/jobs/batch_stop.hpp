#pragma once
// Stopping the jobs of a submitted batch ("Stop job", and before a submitted batch is
// deleted): every job not yet imported is cancelled at the provider. The batch stays
// submitted; the next check imports what the provider finished and then finalizes it.

#include "core/jobs/job_service.hpp"

#include <filesystem>
#include <string>

namespace quillmark::jobs {

// Returns how many jobs were asked to stop. Cancel failures are ignored (the job may have
// ended meanwhile). Throws util::Error "Batch folder is missing" when the batch or its
// `remote` part is gone.
int stopBatchJobs(const std::filesystem::path& workingFolder, const std::string& batchId, JobService& service);

// The batch's provider, read from its manifest; same error as above.
BatchService batchServiceOfBatch(const std::filesystem::path& workingFolder, const std::string& batchId);

}  // namespace quillmark::jobs
