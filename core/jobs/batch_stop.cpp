/*
 * Cancels the jobs of a batch that were confirmed and not yet imported, reading them from the
 * manifest's remote part. When a cancel fails, the job's progress is read, and only a job that may
 * still be running is reported, keeping the first such error. The key-lookup overload picks the
 * service from the manifest's provider and builds its client first.
 */
#include "core/jobs/batch_stop.hpp"

#include "core/storage/batch_store.hpp"
#include "core/util/error.hpp"

namespace quillmark::jobs {
namespace {

std::optional<RemoteBatchInfo> remoteIfAny(const std::filesystem::path& workingFolder, const std::string& batchId) {
  const auto manifest = storage::readManifest(workingFolder, batchId);
  if (!manifest || !manifest->remote) return std::nullopt;
  return manifest->remote->get<RemoteBatchInfo>();
}

RemoteBatchInfo remoteOf(const std::filesystem::path& workingFolder, const std::string& batchId) {
  auto remote = remoteIfAny(workingFolder, batchId);
  if (!remote) throw util::Error(util::ErrorKind::Io, "Batch folder is missing");
  return std::move(*remote);
}

// Unconfirmed jobs never reached the provider and imported ones are settled, so neither needs a
// cancel.
bool outstanding(const RemoteJob& job) { return !job.imported && job.confirmed(); }

// A cancel the provider refused is harmless when the job ended anyway.
bool endedAnyway(JobService& service, const RemoteJob& job) {
  try {
    return service.progress(job).state != JobState::Running;
  } catch (const std::exception&) {
    return false;  // unknown counts as running: the job may still bill
  }
}

}  // namespace

JobStop stopBatchJobs(const std::filesystem::path& workingFolder, const std::string& batchId, JobService& service) {
  JobStop stop;
  for (const RemoteJob& job : remoteOf(workingFolder, batchId).jobs) {
    if (!outstanding(job)) continue;
    try {
      service.cancel(job);
      ++stop.stopped;
    } catch (const std::exception& error) {
      // Only the first still-running error is kept; the loop still tries every later job.
      if (!endedAnyway(service, job) && !stop.stillRunning) stop.stillRunning = error.what();
    }
  }
  return stop;
}

JobStop stopBatchJobs(const std::filesystem::path& workingFolder, const std::string& batchId,
                      const ApiKeyLookup& keys, const JobServiceFactory& services) {
  const BatchService service = batchServiceOfBatch(workingFolder, batchId);
  const auto key = keys(service);
  // A missing or empty key returns before any job is read, with stopped at 0.
  if (!key || key->empty()) {
    return JobStop{.stillRunning = "Add your " + displayNameOf(service) + " API key in Settings to stop these jobs."};
  }
  const auto jobService = services(service, *key);
  return stopBatchJobs(workingFolder, batchId, *jobService);
}

BatchService batchServiceOfBatch(const std::filesystem::path& workingFolder, const std::string& batchId) {
  const auto service = batchServiceOf(remoteOf(workingFolder, batchId).provider);
  if (!service) throw util::Error(util::ErrorKind::Invalid, "This batch was not sent as provider batch jobs");
  return *service;
}

bool hasJobsOutstanding(const std::filesystem::path& workingFolder, const std::string& batchId) {
  const auto remote = remoteIfAny(workingFolder, batchId);
  // A batch without a manifest or remote part has nothing outstanding here, whereas remoteOf
  // throws in that case.
  if (!remote) return false;
  for (const RemoteJob& job : remote->jobs) {
    if (outstanding(job)) return true;
  }
  return false;
}

}  // namespace quillmark::jobs
