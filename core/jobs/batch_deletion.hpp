#pragma once
// Deleting a saved batch from My Transcriptions or quillmark-cli. A batch with jobs still at
// the provider has them stopped first: deleting it while they run would leave them working and
// billing with no batch to receive their results, so a batch whose jobs could not be stopped
// is kept, and the error says why.

#include "core/jobs/job_poller.hpp"
#include "core/jobs/job_service.hpp"

#include <filesystem>
#include <string>

namespace quillmark::jobs {

// Holds the batch's run lock from before the jobs are stopped until the folder is gone, so no
// run, resume or import starts in between. A batch already gone counts as deleted. Throws
// util::Error: Invalid when a run, send or import holds the batch anywhere (storage's
// runningRefusal); Provider when a job is still running at the provider; Io when the folder
// cannot be removed.
void deleteBatchStoppingJobs(const std::filesystem::path& workingFolder, const std::string& batchId,
                             const ApiKeyLookup& keys, const JobServiceFactory& services);

}  // namespace quillmark::jobs
