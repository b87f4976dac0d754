/*
 * Drives a live run from start to end. createRunBatch makes and publishes the batch; the new batch
 * is then locked, its source folder remembered and the start announced with a planned page total.
 * sendPages walks the queue and runs the later phases on a RunParts, and endLiveRun receives the
 * outcome with the latest manifest and the lock, if one was taken. Failures along this path that
 * arrive as std::exception are logged on the session rather than thrown.
 */
#include "core/processing/live_run.hpp"

#include "core/images/pdf_document.hpp"
#include "core/processing/live_walk.hpp"
#include "core/processing/run_ending.hpp"
#include "core/processing/run_lock.hpp"
#include "core/processing/run_parts.hpp"
#include "core/storage/batch_store.hpp"
#include "core/storage/layout.hpp"
#include "core/storage/source_folders.hpp"

#include <utility>

namespace quillmark::processing {
namespace {

storage::NewBatch newBatchOf(const LiveRunRequest& request) {
  storage::NewBatch batch;
  for (const images::QueueFile& file : request.queue) {
    storage::NewBatchFile entry{file.id, file.name, images::fileKindName(file.type), file.pageCount, std::nullopt};
    if (file.edits && images::hasEdits(*file.edits)) entry.edits = images::editsToJson(*file.edits);
    batch.files.push_back(std::move(entry));
  }
  batch.provider = request.provider.id;
  batch.threadCount = request.threadCount;
  batch.name = request.name;
  // A page limit marks the batch as a test run and replaces any requested name: a limit of 5 gives
  // "Test run (5 pages)".
  if (request.pageLimit) batch.name = "Test run (" + std::to_string(*request.pageLimit) + " pages)";
  return batch;
}

// Page counter handed to createBatch. It finds the manifest file in the request's queue by id and
// counts its PDF pages; an id not in the queue, or a PDF that cannot be read, gives no count
// instead of stopping batch creation.
std::optional<int> countPdfPages(const storage::NewBatchFile& file, const LiveRunRequest& request) {
  const auto queued = std::find_if(request.queue.begin(), request.queue.end(),
                                   [&](const images::QueueFile& candidate) { return candidate.id == file.id; });
  if (queued == request.queue.end()) return std::nullopt;
  try {
    return images::getPdfPageCount(queued->path);
  } catch (const std::exception&) {
    return std::nullopt;  // the walk reports the PDF when it cannot open it
  }
}

void announceStart(RunSession& session, const LiveRunRequest& request, const storage::BatchManifest& manifest) {
  // Totals start from the planned page count, so the first published progress already counts
  // pages.
  const int total = plannedPageTotal(manifest, request.pageLimit);
  RunUpdate update;
  update.fields = runStartFields(manifest, total, 0, 0);
  update.view = "processing";
  session.publish(std::move(update));
}

// Walks the queue, waits for the pages, makes the versions and retries the time-outs; returns
// the saver's manifest after the final flush, which runs however the phases ended.
storage::BatchManifest sendPages(RunSession& session, const LiveRunRequest& request, const RunSetup& setup,
                                 const RunModels& models) {
  // If RunParts cannot be built, the exception leaves before finish, and runLive's own catch logs
  // it.
  RunParts parts(session, request.services, setup);
  // One catch covers all four phases: a failure skips the phases after it but never the final
  // flush below.
  try {
    walkQueue(session, request, parts);
    parts.waitForJobs();
    parts.runVersionsPhase(models.versions);
    parts.runRetryPhase();
  } catch (const std::exception& failure) {
    session.log(error(std::string("Processing failed: ") + failure.what()));
  }
  parts.finish();
  // The manifest is read only after finish has flushed.
  return parts.saver().getManifest();
}

std::optional<RunLock> lockNewBatch(RunSession& session, const LiveRunRequest& request, const std::string& batchId) {
  try {
    return RunLock::tryAcquire(*request.workingFolder, batchId);
  } catch (const std::exception& failure) {
    // The run goes on unguarded rather than not at all; only a resume elsewhere could collide.
    session.log(warning(std::string("The batch could not be locked for this run: ") + failure.what()));
    // Without a lock the run goes on, and the outcome then carries a null lock pointer.
    return std::nullopt;
  }
}

}  // namespace

std::optional<storage::BatchManifest> createRunBatch(RunSession& session, const LiveRunRequest& request) {
  if (!request.workingFolder) {
    session.log(error("No working directory selected. Please set up a working folder first."));
  } else if (request.queue.empty()) {
    session.log(error("No files to process."));
  } else {
    try {
      storage::BatchManifest manifest = storage::createBatch(
          *request.workingFolder, newBatchOf(request),
          [&](const storage::NewBatchFile& file) { return countPdfPages(file, request); });
      session.countManifestWrites(1);
      RunUpdate update;
      update.fields.currentBatch = manifest;
      // The new batch becomes current and any earlier results are cleared from the view.
      update.clearResults = true;
      update.logs.push_back(stamped(info("Created batch: " + manifest.name)));
      session.publish(std::move(update));
      // A batch folder that is missing after creation is logged as a failure to start, even though
      // the batch was already published above.
      if (std::filesystem::is_directory(storage::batchFolder(*request.workingFolder, manifest.id))) return manifest;
      session.log(error("Failed to access batch directory"));
    } catch (const std::exception& failure) {
      session.log(error(std::string("Failed to create batch: ") + failure.what()));
    }
  }
  // Only failed paths reach this point, so isProcessing is cleared here in one place.
  RunFields ended;
  ended.isProcessing = false;
  session.setFields(std::move(ended));
  return std::nullopt;
}

void rememberSource(RunSession& session, const LiveRunRequest& request, const std::string& batchId) {
  // Nothing is stored without both a pending folder and a handle store. A failure to store it only
  // warns.
  if (!request.pendingSourceFolder || !request.services.handles) return;
  try {
    storage::rememberSourceFolder(*request.services.handles, batchId, *request.pendingSourceFolder);
    session.log(success("Source directory saved: " + request.pendingSourceFolder->filename().string()));
  } catch (const std::exception& failure) {
    session.log(warning(std::string("Could not save source directory: ") + failure.what()));
  }
}

void runLive(RunSession& session, const LiveRunRequest& request) {
  const std::optional<storage::BatchManifest> manifest = createRunBatch(session, request);
  if (!manifest) return;
  // Nobody else knows the batch yet; holding its run lock keeps a resume elsewhere off it.
  const std::optional<RunLock> lock = lockNewBatch(session, request, manifest->id);
  rememberSource(session, request, manifest->id);
  announceStart(session, request, *manifest);
  const RunModels models = chooseModels(request.provider);
  session.log(info(models.logLine));
  // createRunBatch returns a manifest only when the working folder is set, so this dereference
  // never meets an empty optional. The last value is true exactly when the chosen models name any
  // versions.
  RunSetup setup{*request.workingFolder, *manifest,  request.provider.id,    models.settings,
                 request.threadCount,    request.linePositions, true, !models.versions.empty()};
  // The pointer refers to `lock`, which lives until runLive returns, so it stays valid through
  // endLiveRun.
  RunOutcome outcome{*manifest, lock ? &*lock : nullptr};
  try {
    // If sendPages throws, the outcome keeps the manifest as it was created, and that is what
    // endLiveRun receives.
    outcome.manifest = sendPages(session, request, setup, models);
  } catch (const std::exception& failure) {
    // The run's machinery could not be set up (a cache folder that cannot be made, ...).
    session.log(error(std::string("Processing failed: ") + failure.what()));
  }
  endLiveRun(session, request, *manifest, models, outcome);
}

}  // namespace quillmark::processing
