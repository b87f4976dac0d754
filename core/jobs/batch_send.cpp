/*
 * Runs one transcription batch send from start to end. It checks that the provider offers batch
 * jobs, takes the cross-process send lock, creates the batch and its send records, announces the
 * send and walks the pages through sendPages. It then cancels what a cancel left, removes an empty
 * batch, releases the records and publishes the ending. startBatchSend runs the same steps as
 * session work.
 */
#include "core/jobs/batch_send.hpp"

#include "core/jobs/batch_locks.hpp"
#include "core/jobs/batch_pages.hpp"
#include "core/jobs/send_records.hpp"
#include "core/processing/live_run.hpp"
#include "core/processing/run_ending.hpp"

namespace quillmark::jobs {
namespace {

using processing::LogEntry;
using processing::RunSession;
using processing::RunUpdate;

// e.g. 1 gives "1 page", while 0 and 3 give "0 pages" and "3 pages".
std::string pagesWord(int count) { return std::to_string(count) + (count == 1 ? " page" : " pages"); }

// Puts ", " only between names; an empty list gives empty text.
std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

void announce(RunSession& session, const storage::BatchManifest& manifest, int pages, BatchService service,
              const std::vector<std::string>& models) {
  RunUpdate update;
  update.fields = processing::runStartFields(manifest, pages, 0, 0);
  update.view = "processing";
  update.logs.push_back(processing::stamped(processing::info(
      "Preparing " + pagesWord(pages) + " for a " + displayNameOf(service) + " batch (" + joined(models) +
      "). Pages upload in parts as they are ready.")));
  session.publish(std::move(update));
}

// Only confirmed jobs exist at the provider to cancel; a refused cancel is ignored because that
// job's results are imported as usual.
void cancelSubmitted(SendRecords& records, JobService& jobs) {
  for (const RemoteJob& job : records.remote().jobs) {
    if (!job.confirmed()) continue;
    try {
      jobs.cancel(job);
    } catch (const std::exception&) {
      // Ended or refused: its results are imported as usual.
    }
  }
}

// Removed while the send still holds the batch, so no other window or process sees it half-gone.
void removeUnsent(SendRecords& records) {
  try {
    records.removeBatch();
  } catch (const std::exception&) {
    // An empty batch left behind is listed and can be deleted by hand.
  }
}

// A failure is reported even when a cancel was also requested; success is reported only when
// neither happened.
LogEntry endLine(const SendOutcome& outcome, BatchService service, bool cancelled) {
  if (outcome.failure) {
    return processing::warning("Stopped after " + pagesWord(outcome.pagesSent) + ": " + *outcome.failure +
                               ". The parts already sent will still come back; use Resume afterwards to send the rest.");
  }
  if (cancelled) return processing::info("Cancelled. Pages the provider already finished will still be imported.");
  return processing::success("Sent " + pagesWord(outcome.pagesSent) + " to " + displayNameOf(service) +
                             ". Results usually arrive within an hour (24 hours at most) and are saved here "
                             "automatically while Quillmark is open.");
}

void endSend(RunSession& session, const processing::LiveRunRequest& request, SendRecords& records,
             const SendOutcome& outcome, BatchService service) {
  const bool cancelled = session.cancelRequested();
  RunUpdate update;
  update.fields.isProcessing = false;
  update.fields.activeTask.clear();
  update.fields.processingStats.clear();
  update.fields.cancelProcessing = false;
  // No job reached the provider, so the batch was removed: the window returns to the queue with no
  // current batch.
  if (records.jobCount() == 0) {
    update.fields.currentBatch.clear();
    update.view = "queue";
    update.logs.push_back(processing::stamped(
        outcome.failure ? processing::error("Batch was not sent: " + *outcome.failure)
                        : processing::info("Cancelled before anything was sent. Batch removed.")));
    session.publish(std::move(update));
    return;
  }
  // Only a send with no failure and no cancel marks every file completed and clears the queue;
  // otherwise files return to queued so Resume can send the rest.
  const bool complete = !outcome.failure && !cancelled;
  for (const auto& file : request.queue) {
    update.queue.push_back({file.id, {{"status", complete ? "completed" : "queued"}}});
  }
  update.clearQueue = complete;
  // The processing view shows the batches waiting at the provider until they come back.
  update.view = "processing";
  update.logs.push_back(processing::stamped(endLine(outcome, service, cancelled)));
  session.publish(std::move(update));
}

}  // namespace

void sendTranscriptionBatch(RunSession& session, const processing::LiveRunRequest& request,
                            const BatchSendOptions& options) {
  const std::optional<BatchService> service = batchServiceOf(request.provider.id);
  // A provider without batch jobs is refused here only when a working folder is set; without one,
  // createRunBatch ends the send before *service is read.
  if (!service && request.workingFolder) {
    session.log(processing::error(request.provider.id + " does not offer batch processing. Choose Now instead."));
    return;
  }
  // Only one send at a time uses the network for batch jobs, across windows and processes.
  const platform::NamedLockGuard sending = platform::NamedLocks::shared().acquire(sendLockName(kTranscriptionSendName));
  // Checks the working folder and the queue too; a request without a working folder ends here.
  const std::optional<storage::BatchManifest> manifest = processing::createRunBatch(session, request);
  if (!manifest) return;
  const processing::RunModels models = processing::chooseModels(request.provider);
  SendRecords records(*request.workingFolder, *manifest, request.provider.id, models);
  processing::rememberSource(session, request, manifest->id);
  announce(session, *manifest, pageTotal(request.queue), *service, models.all);
  const std::unique_ptr<JobService> jobs = options.services(*service, request.provider.settings.apiKey);
  const SendOutcome outcome = sendPages(session, request, records, *jobs, models, options.limits);
  // The cancels and the empty-batch removal run before records.release(), while the send still
  // holds the batch.
  if (session.cancelRequested()) cancelSubmitted(records, *jobs);
  if (records.jobCount() == 0) removeUnsent(records);
  records.release();
  endSend(session, request, records, outcome, *service);
  // onSent fires only when jobs went out, and only after the ending is published.
  if (records.jobCount() > 0 && options.onSent) options.onSent();
}

bool startBatchSend(RunSession& session, processing::LiveRunRequest request, BatchSendOptions options) {
  // The request and options are moved into the work so they outlive this call; session is captured
  // by reference and must outlive the work.
  return session.startWork([&session, request = std::move(request), options = std::move(options)] {
    sendTranscriptionBatch(session, request, options);
  });
}

}  // namespace quillmark::jobs
