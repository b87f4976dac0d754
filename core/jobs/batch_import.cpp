#include "core/jobs/batch_import.hpp"

#include "core/jobs/remote_finalize.hpp"
#include "core/jobs/result_saving.hpp"
#include "core/processing/run_lock.hpp"
#include "core/storage/batch_store.hpp"
#include "core/storage/iso_time.hpp"
#include "core/storage/layout.hpp"
#include "core/util/error.hpp"

namespace quillmark::jobs {
namespace {

constexpr const char* kSubmitted = "submitted";
constexpr const char* kNeverConfirmed = "The provider never confirmed this job";

struct Batch {
  std::filesystem::path workingFolder;
  std::filesystem::path folder;
  storage::BatchManifest manifest;
  RemoteBatchInfo remote;

  // The import owns `remote`; the cost is added to what is on disk, and the rest (a rename,
  // say) is kept as another writer left it.
  void save(std::optional<double> addedCost = std::nullopt) {
    const Json remoteJson(remote);
    const auto saved = storage::changeManifest(workingFolder, manifest.id, [&](storage::BatchManifest& current) {
      current.remote = remoteJson;
      if (addedCost) current.stats.totalCost = current.stats.totalCost.value_or(0) + *addedCost;
      current.updatedAt = storage::nowIso();
    });
    if (!saved) throw util::Error(util::ErrorKind::Io, kBatchMissingError);
    manifest = *saved;
  }
};

Batch openBatch(const std::filesystem::path& workingFolder, const std::string& batchId) {
  const std::filesystem::path folder = storage::batchFolder(workingFolder, batchId);
  std::optional<storage::BatchManifest> manifest;
  if (std::filesystem::is_directory(folder)) manifest = storage::readManifest(workingFolder, batchId);
  if (!manifest || !manifest->remote) throw util::Error(util::ErrorKind::Io, kBatchMissingError);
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
  job.imported = true;
  batch.save(harvest.anyCost ? std::optional<double>(harvest.cost) : std::nullopt);
  service.remove(job);
  return true;
}

}  // namespace

ImportOutcome importRemoteBatch(const std::filesystem::path& workingFolder, const std::string& batchId,
                                JobService& service) {
  ImportOutcome outcome;
  // Never waits: a send, another poller, a resume or a deletion has the batch, and the next
  // check comes back to it.
  const std::optional<processing::RunLock> importing = processing::RunLock::tryAcquire(workingFolder, batchId);
  if (!importing) {
    outcome.busy = true;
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
  const storage::BatchManifest finalized = finalizeRemoteBatch(workingFolder, batchId);
  outcome.finished = true;
  outcome.failedDocuments = finalized.stats.failed;
  outcome.progress.state = JobState::Ended;
  return outcome;
}

}  // namespace quillmark::jobs
