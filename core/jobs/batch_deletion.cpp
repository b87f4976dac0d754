/*
 * Deletes one saved batch while holding its run lock. Before removing the folder, it cancels any
 * provider jobs that were confirmed but not yet imported, and it keeps the folder if any of those
 * jobs may still be running.
 */
#include "core/jobs/batch_deletion.hpp"

#include "core/jobs/batch_stop.hpp"
#include "core/storage/batch_lock.hpp"
#include "core/storage/batch_removal.hpp"
#include "core/storage/layout.hpp"
#include "core/util/error.hpp"

namespace quillmark::jobs {

void deleteBatchStoppingJobs(const std::filesystem::path& workingFolder, const std::string& batchId,
                             const ApiKeyLookup& keys, const JobServiceFactory& services) {
  const auto folder = storage::batchFolder(workingFolder, batchId);
  // A batch that is already gone returns without error, so deleting twice is harmless;
  // symlink_status makes a link whose target is missing still count as present.
  if (!std::filesystem::exists(std::filesystem::symlink_status(folder))) return;
  const auto runLock = storage::tryLockBatchRun(folder);
  if (!runLock) throw util::Error(util::ErrorKind::Invalid, storage::runningRefusal(batchId, "deleted"));
  if (hasJobsOutstanding(workingFolder, batchId)) {
    const JobStop stop = stopBatchJobs(workingFolder, batchId, keys, services);
    if (stop.stillRunning) {
      throw util::Error(util::ErrorKind::Provider,
                        "The batch job at the provider could not be stopped, so the batch was kept to receive its "
                        "results: " + *stop.stillRunning);
    }
  }
  storage::removeBatchFolder(workingFolder, batchId, *runLock);
}

}  // namespace quillmark::jobs
