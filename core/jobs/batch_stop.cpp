#include "core/jobs/batch_stop.hpp"

#include "core/storage/batch_store.hpp"
#include "core/util/error.hpp"

namespace quillmark::jobs {
namespace {

RemoteBatchInfo remoteOf(const std::filesystem::path& workingFolder, const std::string& batchId) {
  const auto manifest = storage::readManifest(workingFolder, batchId);
  if (!manifest || !manifest->remote) throw util::Error(util::ErrorKind::Io, "Batch folder is missing");
  return manifest->remote->get<RemoteBatchInfo>();
}

}  // namespace

int stopBatchJobs(const std::filesystem::path& workingFolder, const std::string& batchId, JobService& service) {
  int stopped = 0;
  for (const RemoteJob& job : remoteOf(workingFolder, batchId).jobs) {
    if (job.imported || !job.confirmed()) continue;
    try {
      service.cancel(job);
      ++stopped;
    } catch (const std::exception&) {
      // Ended or gone already: the import settles it either way.
    }
  }
  return stopped;
}

BatchService batchServiceOfBatch(const std::filesystem::path& workingFolder, const std::string& batchId) {
  const auto service = batchServiceOf(remoteOf(workingFolder, batchId).provider);
  if (!service) throw util::Error(util::ErrorKind::Invalid, "This batch was not sent as provider batch jobs");
  return *service;
}

}  // namespace quillmark::jobs
