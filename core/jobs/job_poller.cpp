/*
 * Finds every batch of the working folder whose manifest says it was submitted, and imports each
 * one as far as its jobs at the provider allow, sorting the outcomes into a PollReport.
 * submittedBatches lists and filters the batch folders; checkBatch looks up the key, makes a
 * service and runs the import for one batch; pollSubmittedBatches runs them in id order. JobPoller
 * wraps this in a check that returns at once rather than waiting when another check is running,
 * and that skips timed checks while the last check found nothing waiting.
 */
#include "core/jobs/job_poller.hpp"

#include "core/jobs/batch_import.hpp"
#include "core/jobs/remote_records.hpp"
#include "core/storage/batch_check.hpp"
#include "core/storage/layout.hpp"
#include "core/util/error.hpp"

#include <algorithm>

namespace quillmark::jobs {
namespace {

// The manifest status a batch must carry to be checked.
constexpr const char* kSubmitted = "submitted";

struct Submitted {
  std::string id;
  std::string name;
  BatchService service;
};

// A damaged batch (a copy, a link, an unreadable manifest) is left out: importing into it would
// write another batch's pages. The batch list shows it with why.
std::optional<Submitted> submittedBatch(const std::filesystem::path& workingFolder, const std::string& id) {
  std::optional<storage::BatchCheck> check;
  try {
    check = storage::checkBatch(workingFolder, id);
  } catch (const util::Error&) {
    return std::nullopt;  // a name no batch id can have
  }
  // A batch is kept only with a readable manifest, no damage, status submitted and a remote record
  // whose provider names a known service.
  if (!check || check->damage != storage::BatchDamage::None || !check->manifest) return std::nullopt;
  const storage::BatchManifest& manifest = *check->manifest;
  if (manifest.status != kSubmitted || !manifest.remote) return std::nullopt;
  const auto service = batchServiceOf(manifest.remote->value("provider", ""));
  if (!service) return std::nullopt;
  return Submitted{id, manifest.name, *service};
}

std::vector<Submitted> submittedBatches(const std::filesystem::path& workingFolder,
                                        const std::optional<std::string>& onlyBatch) {
  std::vector<Submitted> batches;
  std::error_code failure;
  // The error_code form turns a missing batches folder into an empty list instead of an exception.
  for (const auto& entry : std::filesystem::directory_iterator(storage::batchesFolder(workingFolder), failure)) {
    const std::string id = entry.path().filename().string();
    if (onlyBatch && id != *onlyBatch) continue;
    if (auto batch = submittedBatch(workingFolder, id)) batches.push_back(std::move(*batch));
  }
  // Sorted so the report lists batches by id, whatever order the directory gives.
  std::sort(batches.begin(), batches.end(), [](const Submitted& a, const Submitted& b) { return a.id < b.id; });
  return batches;
}

processing::LogEntry backLine(const ImportOutcome& outcome, BatchService service) {
  const std::string start = "\"" + outcome.batchName + "\" is back from " + displayNameOf(service);
  // With 2 failed documents the line is a warning ending in ", 2 failed (use Resume to retry them
  // now)."; with none it is a success.
  if (outcome.failedDocuments == 0) return processing::success(start + ".");
  return processing::warning(start + ", " + std::to_string(outcome.failedDocuments) +
                             " failed (use Resume to retry them now).");
}

RemoteProgress progressFor(const Submitted& batch) {
  // Holds only identity and time: state stays running and the counts stay zero, the base for an
  // entry that shows an error.
  RemoteProgress progress;
  progress.batchId = batch.id;
  progress.batchName = batch.name;
  progress.provider = providerIdOf(batch.service);
  progress.checkedAt = processing::nowMs();
  return progress;
}

RemoteProgress progressOf(const Submitted& batch, const ImportOutcome& outcome) {
  RemoteProgress progress = progressFor(batch);
  progress.state = jobStateName(outcome.progress.state);
  progress.total = outcome.progress.total;
  progress.succeeded = outcome.progress.succeeded;
  progress.failed = outcome.progress.failed;
  progress.error = outcome.retryError;
  return progress;
}

void checkBatch(const std::filesystem::path& workingFolder, const Submitted& batch, const ApiKeyLookup& keys,
                const JobServiceFactory& services, PollReport& report) {
  RemoteProgress waiting = progressFor(batch);
  const std::optional<std::string> key = keys(batch.service);
  // No key, or an empty one: the batch is reported as waiting with a prompt, and no service is
  // made.
  if (!key || key->empty()) {
    waiting.error = "Add your " + displayNameOf(batch.service) + " API key in Settings to collect these results.";
    report.waiting.push_back(std::move(waiting));
    return;
  }
  try {
    const std::unique_ptr<JobService> service = services(batch.service, *key);
    const ImportOutcome outcome = importRemoteBatch(workingFolder, batch.id, *service);
    // When the outcome says the batch was settled elsewhere, it is left out of every list.
    if (outcome.settledElsewhere) return;
    if (outcome.busy) {
      report.busy.push_back(batch.id);
      return;
    }
    if (!outcome.finished) {
      report.waiting.push_back(progressOf(batch, outcome));
      return;
    }
    report.finished.push_back(batch.id);
    report.logs.push_back(processing::stamped(backLine(outcome, batch.service)));
  } catch (const std::exception& failure) {
    waiting.error = failure.what();
    report.waiting.push_back(std::move(waiting));
  }
}

}  // namespace

nlohmann::ordered_json RemoteProgress::toJson() const {
  nlohmann::ordered_json json{{"batchId", batchId},     {"batchName", batchName}, {"provider", provider},
                              {"state", state},         {"total", total},         {"succeeded", succeeded},
                              {"failed", failed},       {"checkedAt", checkedAt}};
  if (error) json["error"] = *error;
  return json;
}

PollReport pollSubmittedBatches(const std::filesystem::path& workingFolder, const ApiKeyLookup& keys,
                                const JobServiceFactory& services, const std::optional<std::string>& onlyBatch) {
  PollReport report;
  for (const Submitted& batch : submittedBatches(workingFolder, onlyBatch)) {
    // Set for every submitted batch listed, even one this check finishes, so one more timed check
    // still runs after the last batch comes back.
    report.foundWaiting = true;
    checkBatch(workingFolder, batch, keys, services, report);
  }
  return report;
}

JobPoller::JobPoller(ApiKeyLookup keys, JobServiceFactory services, OtherJobsCheck otherJobs)
    : keys_(std::move(keys)), services_(std::move(services)), otherJobs_(std::move(otherJobs)) {}

std::optional<PollReport> JobPoller::check(const std::filesystem::path& workingFolder, bool timed) {
  // With try_to_lock, a second caller returns at once with no report instead of queuing behind the
  // running check.
  std::unique_lock running(checking_, std::try_to_lock);
  if (!running.owns_lock()) return std::nullopt;
  // lastFoundWaiting_ starts true, so the first timed check always runs.
  if (timed && !lastFoundWaiting_.load()) return std::nullopt;
  PollReport report = pollSubmittedBatches(workingFolder, keys_, services_);
  // Other jobs run after the batches; their logs follow the batch logs, and waiting on either side
  // keeps timed checks going.
  if (otherJobs_) {
    OtherJobsReport other = otherJobs_(workingFolder);
    report.foundWaiting = report.foundWaiting || other.foundWaiting;
    for (auto& entry : other.logs) report.logs.push_back(std::move(entry));
  }
  lastFoundWaiting_ = report.foundWaiting;
  return report;
}

}  // namespace quillmark::jobs
