// quillmark-cli jobs: batches sent as provider batch jobs. Without a subcommand it lists them
// with their jobs; `poll` checks the provider and imports what is ready (the desktop app does
// the same every minute); `stop` cancels a batch's jobs at the provider.

#include "cli/output.hpp"
#include "cli/verb.hpp"
#include "cli/working_folder_option.hpp"
#include "core/jobs/batch_stop.hpp"
#include "core/jobs/job_poller.hpp"
#include "core/jobs/remote_records.hpp"
#include "core/platform/credential_store.hpp"
#include "core/state/api_keys.hpp"
#include "core/storage/batch_list.hpp"
#include "core/util/error.hpp"

#include <cstdlib>

namespace quillmark::cli {
namespace {

constexpr int kExitStillRunning = 4;

// QUILLMARK_API_KEY serves servers and CI; a desktop user's key is in the credential store.
std::optional<std::string> batchKey(jobs::BatchService service) {
  if (const char* key = std::getenv("QUILLMARK_API_KEY"); key && *key) return key;
  try {
    return platform::systemCredentialStore().read(state::apiKeyAccount(jobs::providerIdOf(service)));
  } catch (const util::Error&) {
    return std::nullopt;
  }
}

std::string jobState(const jobs::RemoteJob& job) {
  if (!job.confirmed()) return "unconfirmed";
  if (!job.imported) return "waiting";
  return job.extra.contains("error") ? "failed" : "imported";
}

int listJobs(const VerbArguments& arguments) {
  for (const storage::BatchSummary& row : storage::listBatches(resolveWorkingFolder(arguments.common))) {
    if (!row.remote) continue;
    const auto remote = row.remote->get<jobs::RemoteBatchInfo>();
    if (arguments.common.json) {
      nlohmann::ordered_json line{{"type", "batch"}, {"id", row.id}, {"name", row.name}, {"status", row.status},
                                  {"provider", remote.provider}, {"jobs", nlohmann::ordered_json::array()}};
      for (const auto& job : remote.jobs) {
        line["jobs"].push_back({{"id", job.id}, {"model", job.model}, {"requests", job.requestCount},
                                {"state", jobState(job)}});
      }
      printJsonLine(line);
      continue;
    }
    printLine(row.id + "  " + row.status + "  " + remote.provider + "  " + row.name);
    for (const auto& job : remote.jobs) {
      printLine("  " + (job.id.empty() ? "(no id)" : job.id) + "  " + jobState(job) + "  " +
                std::to_string(job.requestCount) + " requests  " + job.model);
    }
  }
  return kExitSuccess;
}

int pollJobs(const VerbArguments& arguments, const std::optional<std::string>& batchId) {
  const jobs::PollReport report =
      jobs::pollSubmittedBatches(resolveWorkingFolder(arguments.common), batchKey, jobs::defaultJobServices(), batchId);
  for (const auto& entry : report.logs) printError(entry.message);
  for (const jobs::RemoteProgress& waiting : report.waiting) {
    if (arguments.common.json) {
      nlohmann::ordered_json line{{"type", "waiting"}};
      line.update(waiting.toJson());
      printJsonLine(line);
      continue;
    }
    const std::string progress = waiting.error ? *waiting.error
                                               : std::to_string(waiting.succeeded + waiting.failed) + " of " +
                                                     std::to_string(waiting.total) + " requests done";
    printLine(waiting.batchId + "  " + waiting.state + "  " + progress);
  }
  for (const std::string& finished : report.finished) {
    if (arguments.common.json) {
      printJsonLine({{"type", "finished"}, {"batchId", finished}});
    } else {
      printLine(finished + "  imported");
    }
  }
  return report.waiting.empty() ? kExitSuccess : kExitStillRunning;
}

int stopJobs(const VerbArguments& arguments, const std::string& batchId) {
  const auto folder = resolveWorkingFolder(arguments.common);
  const jobs::BatchService service = jobs::batchServiceOfBatch(folder, batchId);
  const auto key = batchKey(service);
  if (!key) {
    throw util::Error(util::ErrorKind::Invalid, "No API key for " + jobs::displayNameOf(service) +
                                                    ": set QUILLMARK_API_KEY or save the key in Settings");
  }
  const auto jobService = jobs::createJobService(service, *key);
  const int stopped = jobs::stopBatchJobs(folder, batchId, *jobService);
  printError("Asked " + jobs::displayNameOf(service) + " to stop " + std::to_string(stopped) +
             (stopped == 1 ? " job" : " jobs") + "; pages it already finished are still saved by jobs poll.");
  return kExitSuccess;
}

int runJobs(const VerbArguments& arguments) {
  const std::vector<std::string>& rest = arguments.rest;
  if (rest.empty()) return listJobs(arguments);
  if (rest[0] == "poll" && rest.size() <= 2) {
    return pollJobs(arguments, rest.size() == 2 ? std::optional<std::string>(rest[1]) : std::nullopt);
  }
  if (rest[0] == "stop" && rest.size() == 2) return stopJobs(arguments, rest[1]);
  throw UsageError{"jobs takes no arguments, poll [BATCH_ID] or stop BATCH_ID"};
}

}  // namespace

Verb jobsVerb() {
  return {.name = "jobs",
          .synopsis = "[poll [BATCH_ID] | stop BATCH_ID] [--working-folder DIR] [--json]",
          .summary = "List, collect and stop batches sent as provider batch jobs",
          .help = "Without a subcommand, lists every batch sent with transcribe --batch (or the desktop app's\n"
                  "Batch mode) with its jobs: waiting, imported, failed, or unconfirmed when the sender\n"
                  "stopped before the provider answered.\n\n"
                  "  poll [BATCH_ID]   asks the provider about every submitted batch (or that one) and saves\n"
                  "                    the pages of the jobs that have ended; a batch whose jobs are all in\n"
                  "                    is finalized\n"
                  "  stop BATCH_ID     cancels the batch's jobs at the provider; the next poll saves what\n"
                  "                    the provider already finished\n\n"
                  "The key comes from QUILLMARK_API_KEY when set, else from the credential store.\n\n"
                  "Exit status: 0 success (poll: every batch imported), 1 failed, 2 usage error,\n"
                  "4 poll: jobs are still running at the provider.",
          .run = runJobs};
}

}  // namespace quillmark::cli
