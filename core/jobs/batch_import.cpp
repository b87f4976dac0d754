#include "core/jobs/batch_import.hpp"

#include "core/jobs/batch_locks.hpp"
#include "core/jobs/remote_finalize.hpp"
#include "core/jobs/result_saving.hpp"
#include "core/storage/batch_store.hpp"
#include "core/storage/iso_time.hpp"
#include "core/storage/layout.hpp"
#include "core/util/error.hpp"

namespace quillmark::jobs {
namespace {

constexpr const char* kBatchMissing = "Batch folder is missing";
constexpr const char* kSubmitted = "submitted";
constexpr const char* kNeverConfirmed = "The provider never confirmed this job";

struct Batch {
  std::filesystem::path workingFolder;
  std::filesystem::path folder;
  storage::BatchManifest manifest;
  RemoteBatchInfo remote;

  void save() {
    manifest.remote = Json(remote);
    manifest.updatedAt = storage::nowIso();
    storage::writeManifest(workingFolder, manifest);
  }
};

Batch openBatch(const std::filesystem::path& workingFolder, const std::string& batchId) {
  const std::filesystem::path folder = storage::batchFolder(workingFolder, batchId);
  std::optional<storage::BatchManifest> manifest;
  if (std::filesystem::is_directory(folder)) manifest = storage::readManifest(workingFolder, batchId);
  if (!manifest || !manifest->remote) throw util::Error(util::ErrorKind::Io, kBatchMissing);
  RemoteBatchInfo remote = manifest->remote->get<RemoteBatchInfo>();
  std::filesystem::create_directories(folder / storage::kRemoteFolderName);
  return {workingFolder, folder, std::move(*manifest), std::move(remote)};
}

void addProgress(JobProgress& total, const JobProgress& job) {
  total.total += job.total;
  total.succeeded += job.succeeded;
  total.failed += job.failed;
}

// What one finished job gave.
struct JobHarvest {
  double cost = 0;
  bool anyCost = false;
  int items = 0;
  int saved = 0;
  int failed = 0;
};

JobHarvest harvestItems(Batch& batch, const RemoteJob& job, JobService& service, ResultsFetch& fetch) {
  JobHarvest harvest;
  fetch = service.results(job, [&](const ResultItem& item) {
    ++harvest.items;
    if (item.cost) {
      harvest.cost += *item.cost;
      harvest.anyCost = true;
    }
    const SavedResult saved = saveResult(batch.folder, job, item);
    harvest.saved += saved == SavedResult::PageSaved;
    harvest.failed += saved == SavedResult::PageFailed;
  });
  return harvest;
}

// Settles one job that is no longer running; false when its results must wait for the next check.
bool importJob(Batch& batch, RemoteJob& job, JobState state, JobService& service, ImportOutcome& outcome) {
  ResultsFetch fetch;
  const JobHarvest harvest = harvestItems(batch, job, service, fetch);
  if (fetch.error && fetch.retryLater) {
    outcome.retryError = fetch.error;
    return false;
  }
  std::optional<std::string> jobError = fetch.error;
  if (!jobError && state != JobState::Ended && harvest.items == 0) {
    jobError = std::string("The provider job ") + jobStateName(state);
  }
  outcome.imported += harvest.saved;
  outcome.failed += harvest.failed;
  // Results that could not be had at all fail the pages of the primary model's job.
  if (jobError && harvest.items == 0 && job.model == batch.remote.model) outcome.failed += job.requestCount;
  if (jobError) job.extra["error"] = *jobError;
  if (harvest.anyCost) batch.manifest.stats.totalCost = batch.manifest.stats.totalCost.value_or(0) + harvest.cost;
  job.imported = true;
  batch.save();
  service.remove(job);
  return true;
}

}  // namespace

ImportOutcome importRemoteBatch(const std::filesystem::path& workingFolder, const std::string& batchId,
                                JobService& service) {
  ImportOutcome outcome;
  const platform::NamedLockGuard importing = platform::NamedLocks::shared().acquire(importLockName(batchId));
  if (isBeingSent(batchId)) {
    outcome.beingSent = true;
    return outcome;
  }
  Batch batch = openBatch(workingFolder, batchId);
  if (batch.manifest.status != kSubmitted) {
    outcome.settledElsewhere = true;
    return outcome;
  }
  outcome.batchName = batch.manifest.name;
  bool waiting = false;
  for (RemoteJob& job : batch.remote.jobs) {
    if (job.imported) {
      outcome.progress.total += job.requestCount;
      continue;
    }
    if (!job.confirmed()) {
      // Written before a send that never finished: whatever left, nothing can collect it.
      outcome.progress.total += job.requestCount;
      if (job.model == batch.remote.model) outcome.failed += job.requestCount;
      job.extra["error"] = kNeverConfirmed;
      job.imported = true;
      batch.save();
      continue;
    }
    const JobProgress progress = service.progress(job);
    addProgress(outcome.progress, progress);
    if (progress.state == JobState::Running || !importJob(batch, job, progress.state, service, outcome)) {
      waiting = true;
    }
  }
  if (waiting) return outcome;
  finalizeRemoteBatch(workingFolder, batch.manifest);
  outcome.finished = true;
  outcome.failedDocuments = batch.manifest.stats.failed;
  outcome.progress.state = JobState::Ended;
  return outcome;
}

}  // namespace quillmark::jobs
