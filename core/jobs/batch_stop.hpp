#pragma once
// Stopping the jobs of a submitted batch ("Stop job", and before a submitted batch is
// deleted): every job not yet imported is cancelled at the provider. The batch stays
// submitted; the next check imports what the provider finished and then finalizes it.

#include "core/jobs/job_poller.hpp"
#include "core/jobs/job_service.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace quillmark::jobs {

struct JobStop {
  int stopped = 0;  // jobs the provider agreed to stop
  // Why a job is still running at the provider: its cancel failed and it had not ended
  // either (a job that ended meanwhile refuses a cancel, and needs none). Unset when none is.
  std::optional<std::string> stillRunning;
};

// Tries every job; a failure on one does not keep the others running. Throws util::Error
// "Batch folder is missing" when the batch or its `remote` part is gone.
JobStop stopBatchJobs(const std::filesystem::path& workingFolder, const std::string& batchId, JobService& service);

// The same with the key stored for the batch's provider; without one nothing can be stopped
// and `stillRunning` says so.
JobStop stopBatchJobs(const std::filesystem::path& workingFolder, const std::string& batchId,
                      const ApiKeyLookup& keys, const JobServiceFactory& services);

// The batch's provider, read from its manifest; same error as above.
BatchService batchServiceOfBatch(const std::filesystem::path& workingFolder, const std::string& batchId);

// Whether the batch has jobs at the provider that were not imported yet.
bool hasJobsOutstanding(const std::filesystem::path& workingFolder, const std::string& batchId);

}  // namespace quillmark::jobs
