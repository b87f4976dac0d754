// quillmark-cli jobs: batches sent as provider batch jobs. Without a subcommand it lists them
// with their jobs; `poll` checks the provider and imports what is ready (the desktop app does
// the same every minute); `stop` cancels a batch's jobs at the provider.

#include "cli/flags.hpp"
#include "cli/output.hpp"
#include "cli/provider_choice.hpp"
#include "cli/working_folder_option.hpp"
#include "core/jobs/batch_stop.hpp"
#include "core/jobs/job_poller.hpp"
#include "core/jobs/remote_records.hpp"
#include "core/storage/batch_list.hpp"
#include "core/util/error.hpp"

namespace quillmark::cli {
namespace {

// Returned by poll while jobs are still waiting at the provider or a batch is busy elsewhere.
constexpr int kExitStillRunning = 4;

// Polling goes on for the other batches when one provider has no key; that batch waits.
std::optional<std::string> batchKey(jobs::BatchService service) { return findApiKey(jobs::providerIdOf(service)); }

// Checked in order: an unconfirmed job is never reported as waiting, and only an imported job
// whose extra data holds "error" counts as failed.
std::string jobState(const jobs::RemoteJob& job) {
  if (!job.confirmed()) return "unconfirmed";
  if (!job.imported) return "waiting";
  return job.extra.contains("error") ? "failed" : "imported";
}

int listJobs(const CommonOptions& common) {
  // Only batches with remote batch information are listed; the others are skipped.
  for (const storage::BatchSummary& row : storage::listBatches(resolveWorkingFolder(common))) {
    if (!row.remote) continue;
    // Converts the stored remote JSON into the typed batch record.
    const auto remote = row.remote->get<jobs::RemoteBatchInfo>();
    if (common.json) {
      // Each batch becomes one JSON line with its jobs nested in an array, not one line per job.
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
      // An empty job id is shown as "(no id)".
      printLine("  " + (job.id.empty() ? "(no id)" : job.id) + "  " + jobState(job) + "  " +
                std::to_string(job.requestCount) + " requests  " + job.model);
    }
  }
  return kExitSuccess;
}

int pollJobs(const CommonOptions& common, const std::optional<std::string>& batchId) {
  // batchKey is passed as a function so a key is looked up per provider; a missing key holds back
  // only that provider's batches. With no batch id, every submitted batch is polled.
  const jobs::PollReport report =
      jobs::pollSubmittedBatches(resolveWorkingFolder(common), batchKey, jobs::defaultJobServices(), batchId);
  // Log entries go through printError, kept apart from the result lines.
  for (const auto& entry : report.logs) printError(entry.message);
  for (const jobs::RemoteProgress& waiting : report.waiting) {
    if (common.json) {
      nlohmann::ordered_json line{{"type", "waiting"}};
      // The progress fields are merged in after "type", so "type" stays the first key.
      line.update(waiting.toJson());
      printJsonLine(line);
      continue;
    }
    // An error text takes the place of the counts. Otherwise 30 succeeded and 2 failed of 40 gives
    // "32 of 40 requests done".
    const std::string progress = waiting.error ? *waiting.error
                                               : std::to_string(waiting.succeeded + waiting.failed) + " of " +
                                                     std::to_string(waiting.total) + " requests done";
    printLine(waiting.batchId + "  " + waiting.state + "  " + progress);
  }
  for (const std::string& busy : report.busy) {
    if (common.json) {
      printJsonLine({{"type", "busy"}, {"batchId", busy}});
    } else {
      printLine(busy + "  busy  being sent or collected by another window or process");
    }
  }
  for (const std::string& finished : report.finished) {
    if (common.json) {
      printJsonLine({{"type", "finished"}, {"batchId", finished}});
    } else {
      printLine(finished + "  imported");
    }
  }
  // Exit 0 only when nothing is waiting and nothing is busy; a poll that finds no batches also
  // gives 0.
  return report.waiting.empty() && report.busy.empty() ? kExitSuccess : kExitStillRunning;
}

int stopJobs(const CommonOptions& common, const std::string& batchId) {
  const auto folder = resolveWorkingFolder(common);
  // The provider is taken from the batch itself, so stop needs no provider operand.
  const jobs::BatchService service = jobs::batchServiceOfBatch(folder, batchId);
  // Unlike poll, stop cannot go on without a key for that provider.
  const std::string key = requireApiKey(jobs::providerIdOf(service));
  const auto jobService = jobs::createJobService(service, key);
  const jobs::JobStop stop = jobs::stopBatchJobs(folder, batchId, *jobService);
  const int stopped = stop.stopped;
  // When a job is still running after the stop request, this becomes a provider error and the
  // count message below is not printed.
  if (stop.stillRunning) throw util::Error(util::ErrorKind::Provider, *stop.stillRunning);
  // Printed through printError even on success; a count of 1 reads "job", any other count "jobs".
  printError("Asked " + jobs::displayNameOf(service) + " to stop " + std::to_string(stopped) +
             (stopped == 1 ? " job" : " jobs") + "; pages it already finished are still saved by jobs poll.");
  return kExitSuccess;
}

int runJobs(const Operands& arguments, const CommonOptions& common) {
  const std::vector<std::string>& rest = arguments.rest;
  if (rest.empty()) return listJobs(common);
  // poll accepts zero or one batch id; stop accepts exactly one; anything else is a usage error.
  if (rest[0] == "poll" && rest.size() <= 2) {
    return pollJobs(common, rest.size() == 2 ? std::optional<std::string>(rest[1]) : std::nullopt);
  }
  if (rest[0] == "stop" && rest.size() == 2) return stopJobs(common, rest[1]);
  throw UsageError{"jobs takes no arguments, poll [BATCH_ID] or stop BATCH_ID"};
}

}  // namespace

Verb jobsVerb() {
  return makeVerb<Operands>({
      .name = "jobs",
      .summary = "List, collect and stop batches sent as provider batch jobs",
      .operands = "[poll [BATCH_ID] | stop BATCH_ID]",
      .description = "Without a subcommand, lists every batch sent with transcribe --batch (or the desktop app's\n"
                     "Batch mode) with its jobs: waiting, imported, failed, or unconfirmed when the sender\n"
                     "stopped before the provider answered.\n\n"
                     "  poll [BATCH_ID]   asks the provider about every submitted batch (or that one) and saves\n"
                     "                    the pages of the jobs that have ended; a batch whose jobs are all in\n"
                     "                    is finalized\n"
                     "  stop BATCH_ID     cancels the batch's jobs at the provider; the next poll saves what\n"
                     "                    the provider already finished",
      .notes = "The key comes from QUILLMARK_API_KEY when set, else from the credential store.",
      .exitStatus = "Exit status: 0 success (poll: every batch imported), 1 failed, 2 usage error,\n"
                    "4 poll: jobs are still running at the provider, or another window or process is sending\n"
                    "or collecting a batch.",
      .workingFolder = true,
      .takeOperands = keepOperands,
      .run = runJobs,
  });
}

}  // namespace quillmark::cli
