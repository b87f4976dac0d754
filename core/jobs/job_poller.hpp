#pragma once
// The check of provider batch jobs: every submitted batch of the working folder is imported as
// far as its jobs allow, whoever sent it (another window, one since closed, quillmark-cli).
// The application runs a check at once when the working folder is set, whenever something asks
// for one, and every 60 s while a check last found something waiting; quillmark-cli runs one
// on demand.

#include "core/jobs/batch_service.hpp"
#include "core/jobs/job_service.hpp"
#include "core/processing/log_entry.hpp"

#include <nlohmann/json.hpp>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace quillmark::jobs {

// A batch still waiting at the provider, as the window's `remoteProgress` holds it.
struct RemoteProgress {
  std::string batchId;
  std::string batchName;
  std::string provider;
  std::string state = "running";  // "running" or "ended"
  int total = 0;
  int succeeded = 0;
  int failed = 0;
  long long checkedAt = 0;  // ms since the epoch
  std::optional<std::string> error;  // shown instead of the progress

  // {batchId, batchName, provider, state, total, succeeded, failed, checkedAt, error?}
  nlohmann::ordered_json toJson() const;
};

struct PollReport {
  std::vector<RemoteProgress> waiting;   // batches still waiting, in batch-id order
  std::vector<std::string> finished;     // batches finalized by this check
  std::vector<std::string> busy;         // left to the window or process sending or importing them
  std::vector<processing::LogEntry> logs;  // for the Activity Log
  bool foundWaiting = false;             // some submitted batch was seen
};

// The key for a provider, or std::nullopt when none is stored.
using ApiKeyLookup = std::function<std::optional<std::string>(BatchService service)>;

// One check of every submitted batch (or of `onlyBatch`). A batch that fails is reported in
// its progress entry; the others go on.
PollReport pollSubmittedBatches(const std::filesystem::path& workingFolder, const ApiKeyLookup& keys,
                                const JobServiceFactory& services,
                                const std::optional<std::string>& onlyBatch = std::nullopt);

// Jobs of another kind checked with the batches (the library's batch clean-ups): whether any
// of them still waits, and what to log. Runs after the batches, in the same check.
struct OtherJobsReport {
  bool foundWaiting = false;
  std::vector<processing::LogEntry> logs;
};
using OtherJobsCheck = std::function<OtherJobsReport(const std::filesystem::path& workingFolder)>;

// Checks that never overlap, and timed checks that stop costing requests once nothing waits
// (neither a submitted batch nor any of the other jobs). Thread-safe.
class JobPoller {
public:
  static constexpr std::chrono::milliseconds kInterval{60'000};

  JobPoller(ApiKeyLookup keys, JobServiceFactory services, OtherJobsCheck otherJobs = {});

  // std::nullopt when skipped: a check is already running, or the check is `timed` and the
  // last one found nothing waiting.
  std::optional<PollReport> check(const std::filesystem::path& workingFolder, bool timed);

private:
  ApiKeyLookup keys_;
  JobServiceFactory services_;
  OtherJobsCheck otherJobs_;
  std::mutex checking_;
  std::atomic<bool> lastFoundWaiting_{true};
};

}  // namespace quillmark::jobs
