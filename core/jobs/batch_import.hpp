#pragma once
// Importing a transcription batch sent as provider jobs: each job that has ended gives its
// results, saved as the pages' records (primary model) or versions "batch-{request id}"
// (further models); once every job is imported the batch is finalized. Runs under the batch's
// run lock, so not at all while the batch is being sent, resumed, deleted or imported by
// another window or process. Any thread.

#include "core/jobs/job_service.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace quillmark::jobs {

struct ImportOutcome {
  JobProgress progress;     // over all jobs; `state` Ended once finished, else Running
  bool finished = false;    // every job imported and the batch finalized
  bool busy = false;        // skipped: another window or process is sending or importing it
  bool settledElsewhere = false;  // skipped: another poller finalized it while this one waited
  int imported = 0;         // pages saved by this import
  int failed = 0;           // pages that failed in this import
  int failedDocuments = 0;  // once finished: the batch's documents that ended in error
  std::string batchName;
  // A job whose results could not be fetched this time and will be tried again.
  std::optional<std::string> retryError;
};

// `service` is the batch's provider's, with its key. Throws util::Error "Batch folder is
// missing" when the batch or its `remote` part is gone, JobRequestError when a job's progress
// cannot be read (the next check tries again), util::Error (Io) when a record cannot be written.
ImportOutcome importRemoteBatch(const std::filesystem::path& workingFolder, const std::string& batchId,
                                JobService& service);

}  // namespace quillmark::jobs
