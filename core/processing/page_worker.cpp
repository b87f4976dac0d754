/*
 * Runs one page of a run through the transcription driver and turns the answer into saved state.
 * runPageWorker waits out a pause, shows the page as in flight, and arms a RequestSignal from the
 * run's stop token and the tracker's hard time-out. It then hands over to transcribeOnce, which
 * prepares the image, calls the driver, logs notes and timing, builds the record and writes it to
 * the batch folder; only after the write does it report completion and keep the image for
 * versions. runVersionWorker does the same for one extra model, saving a VersionRecord that
 * reaches only the batcher's counts and log. Failures are sorted by whether the run was stopped,
 * the page timed out, or the page itself failed.
 */
#include "core/processing/page_worker.hpp"

#include "core/engine/stop_kind.hpp"
#include "core/images/thumbnails.hpp"
#include "core/processing/request_signal.hpp"
#include "core/processing/run_update.hpp"
#include "core/storage/iso_time.hpp"
#include "core/storage/page_store.hpp"
#include "core/storage/versions.hpp"
#include "core/util/error.hpp"
#include "core/util/log.hpp"
#include "core/util/uuid.hpp"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>

namespace quillmark::processing {
namespace {

using SteadyClock = std::chrono::steady_clock;

// Formats with one digit after the point for the slow-page warning: 12345 ms becomes 12.345 and
// prints as "12.3".
std::string oneDecimal(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  return text;
}

// Shows a page as worked on for as long as this lives, whichever way its work ends.
class PageInFlight {
public:
  // The page enters the batcher's in-flight list on construction; the destructor takes it out
  // again, so the two calls always pair up.
  PageInFlight(ProgressBatcher& batcher, std::string name) : batcher_(batcher), name_(std::move(name)) {
    batcher_.pageStarted(name_);
  }
  // Runs on every exit from the enclosing scope, including an exception passing through, so a page
  // never stays in the in-flight list once its worker returns.
  ~PageInFlight() { batcher_.pageSettled(name_); }
  PageInFlight(const PageInFlight&) = delete;
  PageInFlight& operator=(const PageInFlight&) = delete;

private:
  // Held by reference, so the batcher has to outlive the guard.
  ProgressBatcher& batcher_;
  std::string name_;
};

// Whole milliseconds on the steady clock, so a change of the wall clock during a request does not
// bend the duration.
long long elapsedMs(SteadyClock::time_point since) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - since).count();
}

// A wait between attempts reaches the window at once, as a log line and as the `retryWait`
// field the processing view counts down, so a page the provider holds back does not look stuck.
std::function<void(const engine::RetryWait&)> announceWaits(const RunContext& run, const std::string& label) {
  // `run` is captured by reference, so the context must outlive the driver call; `label` is copied
  // because callers pass temporaries such as "name (model)".
  return [&run, label](const engine::RetryWait& wait) {
    const std::string text = engine::retryWaitText(wait);
    LogEntry entry = warning(text);
    entry.fileName = label;
    RunUpdate update;
    // The deadline is absolute: at nowMs 1,000,000 a 30 s delay gives 1,030,000, from which the
    // view counts down on its own.
    update.fields.retryWait = RetryCountdown{text, label, nowMs() + wait.delay.count()};
    update.logs.push_back(stamped(std::move(entry)));
    // Published straight to the session rather than through the batcher, so the wait is not held
    // back until the next 500 ms flush.
    run.session.publish(std::move(update));
  };
}

// `label` names the page in what the user is told: the file name, with " ({model})" for versions.
engine::DriverResult callDriver(const RunContext& run, const engine::ProviderSettings& settings,
                                std::string image, std::stop_token stop, const std::string& label) {
  engine::PageTranscription page;
  page.providerId = run.providerId;
  page.settings = settings;
  page.imageBase64 = std::move(image);
  // Every page request gets the same retry count and the run's line-position choice.
  page.retries = kPageRetries;
  page.stop = stop;
  page.linePositions = run.linePositions;
  page.services = run.services.client;
  page.timing = run.services.driverTiming;
  // Driver warnings go to the application log, not the window's log.
  page.warn = [](const std::string& message) { util::logWarning(message); };
  page.waiting = announceWaits(run, label);
  // A transcribe function in the run's services, when set, is called in place of the engine's
  // driver.
  return run.services.transcribe ? run.services.transcribe(page) : engine::transcribePage(page);
}

// `label` is the file name, with " ({model})" after it for versions.
void logDriverNotes(const RunContext& run, const std::string& label, const engine::DriverResult& result) {
  // Both notes can apply to one result; a missing line-position reason is reported even though the
  // text came through.
  if (result.linesMissing) run.batcher.addLog(warning("No line positions for " + label + ": " + *result.linesMissing));
  if (!result.stoppedEarly) return;
  const std::string notice(engine::stopNotice(*result.stoppedEarly));
  run.batcher.addLog(warning("Stopped early: " + label + ". " + notice));
}

// The duration is recorded before the outlier test; a slow page warns in seconds, e.g. 45200 ms
// against an average of 12000 ms reads "45.2s (avg: 12.0s)".
void recordDuration(const RunContext& run, const std::string& fileName, long long durationMs) {
  run.tracker.recordCompletion(durationMs);
  if (!run.tracker.isSlowOutlier(durationMs)) return;
  run.batcher.addLog(warning("Slow processing: " + fileName + " took " + oneDecimal(durationMs / 1000.0) +
                             "s (avg: " + oneDecimal(run.tracker.getAverageMs() / 1000.0) + "s)"));
}

// Only a util::Error of kind Cancelled counts; a standard exception or any other kind is treated
// as the page's own failure.
bool isCancellation(const std::exception& failure) {
  const auto* error = dynamic_cast<const util::Error*>(&failure);
  return error && error->kind() == util::ErrorKind::Cancelled;
}

// Does nothing when the run has no queue documents to update, so only the batcher and manifest
// hear of the page.
void queueChange(const RunContext& run, const PageWork& work, nlohmann::ordered_json fields) {
  if (!run.updatesQueue) return;
  run.batcher.addQueueChange({work.task.originalFileId, std::move(fields)});
}

// Counts one failure and marks both the queue document and the manifest entry, each keyed by
// originalFileId rather than the page task's own id.
void markFailed(const RunContext& run, const PageWork& work, const std::string& message) {
  run.batcher.addFailure();
  queueChange(run, work, {{"status", "error"}, {"error", message}});
  run.saver.updateFileStatus(work.task.originalFileId, "error", message);
}

// Warnings raised while building the line record go to the batcher's log; the result is empty when
// the builder returns none.
std::optional<nlohmann::ordered_json> linePositions(const RunContext& run, const PageWork& work,
                                                   const engine::DriverResult& result, const std::string& image) {
  const lines::LineRecordInput input{work.task, result.text, result.lines, image, run.linePositions,
                                      run.recognition,
                                      [&run](const std::string& message) { run.batcher.addLog(warning(message)); }};
  return lines::buildLineRecord(input);
}

// The record is keyed by the page task's id, while status changes use originalFileId.
storage::TranscriptionRecord makeRecord(const RunContext& run, const PageWork& work,
                                        const engine::DriverResult& result, const PreparedPage& page) {
  storage::TranscriptionRecord record;
  record.fileId = work.task.id;
  record.fileName = work.task.fileName;
  record.transcription = result.text;
  record.model = result.model;
  record.provider = run.providerId;
  record.timestamp = storage::nowIso();
  record.pageNumber = work.task.pageNumber;
  record.parentFileName = work.task.parentFileName;
  record.thumbnail = page.thumbnail;
  record.sourceFileName = work.source.fileName;
  record.sourceFileSize = work.source.size;
  record.sourceLastModified = work.source.lastModified;
  record.cost = result.cost;
  // Line positions are built against the same prepared image that was sent to the driver.
  record.positions = linePositions(run, work, result, page.image);
  record.edits = recordEdits(work.task);
  record.stoppedEarly = engine::stopKindField(result.stoppedEarly);
  return record;
}

// The page is done only once its record is on disk: a page that could not be written counts
// as failed, so a resume sends it again instead of trusting a record that is not there.
bool saveRecord(const RunContext& run, const PageWork& work, const storage::TranscriptionRecord& record) {
  // Writes under the batch folder in the file named by the record's fileId.
  try {
    storage::writeTranscription(run.batchFolder, record.fileId, record);
    return true;
  } catch (const std::exception& failure) {
    run.batcher.addLog(warning(std::string("Failed to save to disk: ") + failure.what()));
    // The failure text is also what the document and manifest show as the error.
    markFailed(run, work, failure.what());
    return false;
  }
}

// Order: manifest status, then the completion count and cost, then the queue change, then the full
// record as a result.
void reportCompleted(const RunContext& run, const PageWork& work, const storage::TranscriptionRecord& record) {
  run.saver.updateFileStatus(work.task.originalFileId, "completed");
  run.batcher.addCompletion(record.cost);
  // The whole record goes out as the result; the queue change carries only the fields the list
  // shows.
  nlohmann::ordered_json json = record;
  queueChange(run, work,
              {{"status", "completed"}, {"transcription", record.transcription},
               {"thumbnail", record.thumbnail.value_or("")}, {"sourceFileName", work.source.fileName}});
  run.batcher.addResult(std::move(json));
}

// A page that cannot be kept gets no versions; the page itself is done and stays so.
std::optional<std::filesystem::path> keepForVersions(const RunContext& run, const PageWork& work,
                                                     const std::string& image) {
  // Without a place for kept images there are no versions, so nothing is kept.
  if (!run.keptImages) return std::nullopt;
  // An image already kept for this page is reused rather than kept a second time.
  if (work.keptImage) return work.keptImage;
  try {
    return run.keptImages->keep(image);
  } catch (const std::exception& failure) {
    util::logWarning(util::kAppTag, work.task.fileName + " kept for no versions: " + failure.what());
    return std::nullopt;
  }
}

// The page prepared ahead when it was, else now.
std::shared_ptr<const PreparedPage> preparedPage(const PageWork& work, std::stop_token stop) {
  // Waits on the preparation started ahead of time when there is one; otherwise prepares now under
  // the request's stop token.
  if (work.prepared) return work.prepared->get();
  return std::make_shared<const PreparedPage>(preparePage(work, stop));
}

PageWorkerResult transcribeOnce(const RunContext& run, const PageWork& work, RequestSignal& signal) {
  // The image is prepared before the pause wait, so a paused run still holds the prepared page.
  const std::shared_ptr<const PreparedPage> page = preparedPage(work, signal.token());
  const std::string& image = page->image;
  // When the pause wait returns false the page ends with an empty result: nothing counted, nothing
  // marked.
  if (!run.session.waitWhilePaused(run.services.pauseStep)) return {};
  // Timing starts after the pause, so paused time never counts towards the page's duration or the
  // outlier test.
  const auto started = SteadyClock::now();
  const engine::DriverResult result = callDriver(run, run.settings, image, signal.token(), work.task.fileName);
  logDriverNotes(run, work.task.fileName, result);
  const long long duration = elapsedMs(started);
  recordDuration(run, work.task.fileName, duration);
  storage::TranscriptionRecord record = makeRecord(run, work, result, *page);
  PageWorkerResult done;
  done.durationMs = duration;
  // A failed write was already marked failed inside saveRecord; the duration is still returned,
  // but no record.
  if (!saveRecord(run, work, record)) return done;
  reportCompleted(run, work, record);
  done.record = std::move(record);
  // The image is kept only once the record is on disk, so versions run only for pages that are
  // done.
  done.keptImage = keepForVersions(run, work, image);
  return done;
}

}  // namespace

// Everything thrown while transcribing is caught below and sorted into stopped, timed out or
// failed.
PageWorkerResult runPageWorker(const RunContext& run, const PageWork& work) {
  // Waits before the page is shown as in flight, so a paused run shows no page as being worked on.
  if (!run.session.waitWhilePaused(run.services.pauseStep)) return {};
  const PageInFlight inFlight(run.batcher, work.task.fileName);
  queueChange(run, work, {{"status", "processing"}});
  run.batcher.addLog(info("Processing " + work.task.fileName + "..."));
  const std::stop_token runToken = run.session.runToken();
  // The signal's token stops the request when the run stops or the hard time-out passes.
  RequestSignal signal(runToken, std::chrono::milliseconds(run.tracker.getHardTimeoutMs()));
  try {
    return transcribeOnce(run, work, signal);
  } catch (const std::exception& failure) {
    // A stopped run returns an empty result: no failure counted, no document marked.
    if (runToken.stop_requested()) return {};
    // The time-out stops the request through its signal, so the page's failure is a
    // cancellation; any other failure after the time-out is the page's own.
    if (signal.timedOut() && isCancellation(failure)) {
      // Rounded to whole seconds: 120000 ms prints 120s, 90500 ms prints 91s.
      const long long seconds = std::llround(run.tracker.getHardTimeoutMs() / 1000.0);
      run.batcher.addLog(warning("Timeout after " + std::to_string(seconds) + "s: " + work.task.fileName +
                                 " - will retry at end"));
      PageWorkerResult timedOut;
      timedOut.timedOut = true;
      // A timed-out page is neither counted nor marked failed; the flag sends it to the retry
      // phase.
      return timedOut;
    }
    run.batcher.addLog(error("Failed: " + work.task.fileName + " - " + failure.what()));
    // Any other failure is logged as an error, counted and marked on the document.
    markFailed(run, work, failure.what());
    return {};
  }
}

// Returns false on cancellation, on any failure and when the version cannot be saved; none of
// these count as a page failure.
bool runVersionWorker(const RunContext& run, const PageWork& work, const std::string& model) {
  if (run.session.cancelRequested()) return false;
  const std::string& fileName = work.task.fileName;
  run.batcher.addLog(info("Processing " + fileName + " with " + model + "..."));
  // The in-flight name carries the model, so the version is told apart from its page in the
  // window.
  const PageInFlight inFlight(run.batcher, fileName + " with " + model);
  const std::stop_token runToken = run.session.runToken();
  RequestSignal signal(runToken, std::chrono::milliseconds(run.tracker.getHardTimeoutMs()));
  // A copy of the run's settings with only the primary model swapped, so the fallback settings
  // stay as they are.
  engine::ProviderSettings settings = run.settings;
  settings.primaryModel.model = model;
  try {
    const auto started = SteadyClock::now();
    // The image comes from uploadImage rather than the prepared page, and the same string feeds
    // both the driver and the line builder.
    const std::string image = uploadImage(work, signal.token());
    const engine::DriverResult result = callDriver(run, settings, image, signal.token(), fileName + " (" + model + ")");
    logDriverNotes(run, fileName + " (" + model + ")", result);
    // The duration feeds the tracker, but a version gets no slow-outlier warning.
    run.tracker.recordCompletion(elapsedMs(started));
    storage::VersionRecord version;
    // A fresh random id, so every version becomes a new record rather than replacing an earlier
    // one.
    version.versionId = util::randomUuid();
    version.fileId = work.task.id;
    version.model = model;
    version.provider = run.providerId;
    version.transcription = result.text;
    version.timestamp = storage::nowIso();
    version.cost = result.cost;
    version.positions = linePositions(run, work, result, image);
    version.stoppedEarly = engine::stopKindField(result.stoppedEarly);
    try {
      storage::saveVersion(run.batchFolder, version);
    } catch (const std::exception& failure) {
      run.batcher.addLog(warning(std::string("Failed to save version: ") + failure.what()));
      // A save failure is only a warning: nothing is counted failed and the document is left
      // alone.
      return false;
    }
    run.batcher.addVersionCompletion(result.cost);
    run.batcher.addLog(success("Created version with " + model + " for " + fileName));
    return true;
  } catch (const std::exception& failure) {
    // Stays quiet when the run was stopped, since the failure then comes from the stop.
    if (!runToken.stop_requested()) {
      run.batcher.addLog(warning("Version failed for " + fileName + " with " + model + ": " + failure.what()));
    }
    return false;
  }
}

}  // namespace quillmark::processing
