// Provider batch jobs: the app-wide check of submitted batches ("Check now", and the host's
// 60-second schedule), the progress a newly opened window starts from, and stopping the jobs of
// a batch. Sending a queue as jobs is run_start with mode "batch" (run_commands.cpp).

#include "host/src/bridge/command_table.hpp"
#include "host/src/bridge/core_context.hpp"
#include "host/src/bridge/host_services.hpp"
#include "host/src/bridge/job_checks.hpp"
#include "host/src/bridge/library_cleanup_checks.hpp"

#include "core/frontend/api_key.hpp"
#include "core/jobs/batch_stop.hpp"
#include "core/jobs/job_poller.hpp"
#include "core/platform/credential_store.hpp"
#include "core/storage/batch_list.hpp"
#include "core/util/error.hpp"

#include <mutex>

namespace quillmark::host {
namespace {

using Json = nlohmann::json;

std::filesystem::path requireWorkingFolder() {
  auto folder = coreContext().workingFolder;
  if (!folder) throw util::Error(util::ErrorKind::Invalid, "No working folder is set", "Operation");
  return std::move(*folder);
}

class JobChecks {
public:
  Json check(HostServices* services, bool timed) {
    const auto folder = coreContext().workingFolder;
    if (!folder) return Json();
    const std::optional<jobs::PollReport> report = poller_.check(*folder, timed);
    if (!report) return Json();
    Json payload = toJson(*report);
    {
      std::lock_guard lock(mutex_);
      lastWaiting_ = payload["waiting"];
    }
    if (services) services->emitEvent(std::nullopt, kJobsEvent, payload);
    return payload;
  }

  Json lastWaiting() {
    std::lock_guard lock(mutex_);
    return lastWaiting_;
  }

private:
  static Json toJson(const jobs::PollReport& report) {
    Json payload{{"waiting", Json::array()}, {"finished", report.finished}, {"logs", Json::array()}};
    for (const auto& progress : report.waiting) payload["waiting"].push_back(Json(progress.toJson()));
    for (const auto& entry : report.logs) payload["logs"].push_back(Json(processing::logEntryToJson(entry)));
    return payload;
  }

  jobs::JobPoller poller_{storedBatchKey, jobs::defaultJobServices(), checkLibraryCleanups};
  std::mutex mutex_;
  Json lastWaiting_ = Json::array();  // guarded by mutex_
};

JobChecks& checks() {
  static JobChecks all;
  return all;
}

// jobs_stop {batchId} -> {stopped}: the jobs asked to stop; the next check imports what the
// provider finished and finalizes the batch. A job that could not be stopped is an error.
Json stopJobs(const Json& args, CommandContext&) {
  const jobs::JobStop stop =
      jobs::stopBatchJobs(requireWorkingFolder(), args.at("batchId").get<std::string>(), storedBatchKey, jobs::defaultJobServices());
  if (stop.stillRunning) throw util::Error(util::ErrorKind::Provider, *stop.stillRunning);
  return Json{{"stopped", stop.stopped}};
}

// jobs_batch_results {batchId} -> {manifest, records}: a batch that came back, for the window
// that sent it to show as its finished batch.
Json batchResults(const Json& args, CommandContext&) {
  const auto batch = storage::loadBatch(requireWorkingFolder(), args.at("batchId").get<std::string>());
  if (!batch) throw util::Error(util::ErrorKind::Invalid, "Failed to load batch", "Operation");
  Json records = Json::array();
  for (const auto& record : batch->transcriptions) records.push_back(Json(nlohmann::ordered_json(record)));
  return Json{{"manifest", Json(nlohmann::ordered_json(batch->manifest))}, {"records", records}};
}

}  // namespace

std::optional<std::string> storedBatchKey(jobs::BatchService service) {
  try {
    return frontend::findApiKey(jobs::providerIdOf(service), platform::systemCredentialStore());
  } catch (const util::Error&) {
    return std::nullopt;  // no credential store: the batch shows the key message
  }
}

Json checkProviderJobs(HostServices* services, bool timed) { return checks().check(services, timed); }

Json lastJobProgress() { return checks().lastWaiting(); }

void addJobCommands(CommandTable& table) {
  // jobs_check {} -> the report of a check made now (null when one was already running).
  table.add("jobs_check", [](const Json&, CommandContext& context) { return checkProviderJobs(context.services, false); });
  // jobs_state {} -> [progress] of the batches still waiting at the last check.
  table.add("jobs_state", [](const Json&, CommandContext&) { return lastJobProgress(); });
  table.add("jobs_stop", stopJobs);
  table.add("jobs_batch_results", batchResults);
}

}  // namespace quillmark::host
