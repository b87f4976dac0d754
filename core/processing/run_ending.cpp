/*
 * Starts and ends runs: choosing the models from a provider, building the start fields, finalizing
 * a batch with logged failures, and writing the summary line. endLiveRun settles the page counts
 * and clears the processing flag. It then either removes or partly saves a cancelled batch, or
 * finalizes a finished one. Last, it turns a page-limited test run's cost into a per-page
 * calibration.
 */
#include "core/processing/run_ending.hpp"

#include "core/storage/batch_removal.hpp"
#include "core/storage/batch_store.hpp"

#include <algorithm>
#include <cstdio>

namespace quillmark::processing {
namespace {

std::string joined(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
  return text;
}

std::string fourDecimals(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.4f", value);
  return text;
}

// Only a run with a page limit, a positive cost and at least one completed page calibrates. For
// example, $0.30 over 12 pages gives 0.025, logged as $0.0250, stored with the provider and every
// model used.
void calibrate(RunSession& session, const LiveRunRequest& request, const RunModels& models, int completed,
               double totalCost) {
  if (!request.pageLimit || totalCost <= 0 || completed < 1) return;
  const double perPage = totalCost / completed;
  RunFields fields;
  fields.testRunCalibration = TestRunCalibration{request.provider.id, models.all, completed, perPage};
  session.setFields(std::move(fields));
  session.log(info("Test run cost $" + fourDecimals(perPage) +
                   " per page. The Start button's estimate now uses this figure."));
}

// With the run lock held, the folder is removed under its file lock; without one, it goes through
// deleteBatch.
void removeEmptyBatch(const LiveRunRequest& request, const storage::BatchManifest& batch, const RunLock* lock) {
  if (lock) {
    storage::removeBatchFolder(*request.workingFolder, batch.id, lock->fileLock());
  } else {
    storage::deleteBatch(*request.workingFolder, batch.id);
  }
}

void endCancelled(RunSession& session, const LiveRunRequest& request, const storage::BatchManifest& batch,
                  const RunLock* lock, int completed, double totalCost) {
  RunUpdate update;
  update.fields.activeTask.clear();
  // With nothing completed the batch is removed; a failed removal only warns. The window goes back
  // to the queue with no current batch either way.
  if (completed == 0) {
    try {
      removeEmptyBatch(request, batch, lock);
      session.log(info("Processing cancelled. No images were completed, batch removed."));
    } catch (const std::exception& failure) {
      session.log(warning(std::string("Failed to clean up batch: ") + failure.what()));
    }
    update.fields.currentBatch.clear();
    update.view = "queue";
  } else {
    // A partial batch is finalized with this run's cost. If that fails, the batch shown stays the
    // run's manifest that endLiveRun set.
    if (const auto finalized = finalizeRun(session, *request.workingFolder, batch.id, totalCost,
                                           "Failed to save partial batch: ")) {
      update.fields.currentBatch = *finalized;
      session.log(info("Processing cancelled. " + std::to_string(completed) +
                       " completed transcriptions saved to batch."));
    }
    update.view = "results";
  }
  update.fields.cancelProcessing = false;
  session.publish(std::move(update));
}

void endNormally(RunSession& session, const LiveRunRequest& request, const storage::BatchManifest& batch,
                 const RunOutcome& outcome, double totalCost) {
  const auto finalized =
      finalizeRun(session, *request.workingFolder, batch.id, totalCost, "Failed to finalize batch: ");
  if (finalized) session.log(success("Batch saved to " + finalized->name));
  RunUpdate update;
  update.fields.activeTask.clear();
  if (finalized) update.fields.currentBatch = *finalized;
  update.view = "results";
  const ProcessingStats stats = session.state().processingStats.value_or(ProcessingStats{});
  // When finalizing failed, the summary counts items from the run's own manifest.
  update.logs.push_back(stamped(success(completedLine(finalized ? *finalized : outcome.manifest, stats))));
  session.publish(std::move(update));
}

}  // namespace

// With no models listed, the settings' primary model is used alone. Otherwise the first listed
// model becomes primary and the rest become versions: [a, b, c] gives primary a, versions [b, c],
// and all three in the log line.
RunModels chooseModels(const RunProvider& provider) {
  RunModels models;
  models.settings = provider.settings;
  if (provider.models.empty()) {
    models.all = {provider.settings.primaryModel.model};
    models.logLine = "Processing with default model: " + provider.settings.primaryModel.model;
    return models;
  }
  models.settings.primaryModel.model = provider.models.front();
  models.versions.assign(provider.models.begin() + 1, provider.models.end());
  models.all = provider.models;
  const std::size_t count = provider.models.size();
  models.logLine = "Processing with " + std::to_string(count) + " model" + (count == 1 ? "" : "s") + ": " +
                   joined(provider.models);
  return models;
}

// Gives a PDF's stored page count when it is positive, else 1, as for any image or a PDF not yet
// opened.
int documentPages(const storage::ManifestFile& file) {
  return file.type == "pdf" && file.pageCount && *file.pageCount > 0 ? *file.pageCount : 1;
}

RunFields runStartFields(const storage::BatchManifest& manifest, int total, int completed, int failed) {
  RunFields fields;
  fields.isProcessing = true;
  ProcessingStats stats;
  stats.batchId = manifest.id;
  stats.total = total;
  stats.completed = completed;
  stats.failed = failed;
  stats.startTime = nowMs();
  fields.processingStats = std::move(stats);
  fields.activeTask = ActiveTask{manifest.id, manifest.name, TaskStatus::Processing, {total, completed, failed, 0},
                                 std::nullopt};
  return fields;
}

// Returns the finalized manifest and counts one manifest write. A missing batch or any exception
// is logged after failurePrefix and gives std::nullopt.
std::optional<storage::BatchManifest> finalizeRun(RunSession& session, const std::filesystem::path& workingFolder,
                                                  const std::string& batchId, std::optional<double> totalCost,
                                                  const std::string& failurePrefix) {
  try {
    if (auto finalized = storage::finalizeBatch(workingFolder, batchId, totalCost)) {
      session.countManifestWrites(1);
      return finalized;
    }
    session.log(error(failurePrefix + "Batch " + batchId + " not found"));
  } catch (const std::exception& failure) {
    session.log(error(failurePrefix + failure.what()));
  }
  return std::nullopt;
}

std::string completedLine(const storage::BatchManifest& manifest, const ProcessingStats& pageStats) {
  std::string line = "Completed processing " + std::to_string(manifest.stats.completed) + " items (" +
                     std::to_string(manifest.stats.failed) + " failed)";
  // Items are documents: a PDF with one page missing counts as one failed item, which alone
  // would hide the pages that were saved.
  const int pages = pageStats.total;
  const int saved = pageStats.completed;
  // The page part is added only when the page total differs from the item total and some page is
  // unsaved. For example, items 2 completed and 1 failed, with 11 of 12 pages saved, give
  // "Completed processing 2 items (1 failed): 11 of 12 pages saved".
  if (pages != manifest.stats.total && saved < pages) {
    line += ": " + std::to_string(saved) + " of " + std::to_string(pages) + " pages saved";
  }
  return line;
}

void endLiveRun(RunSession& session, const LiveRunRequest& request, const storage::BatchManifest& batch,
                const RunModels& models, const RunOutcome& outcome) {
  ProcessingStats stats = session.state().processingStats.value_or(ProcessingStats{});
  stats.endTime = nowMs();
  const int completed = stats.completed;
  // A run that ends on its own has sent every page it was going to: a page not saved by now
  // failed, whether a worker counted it or it was lost with its document, so the summary's
  // failures agree with the batch.
  if (!session.cancelRequested()) {
    // For example, total 20, completed 15 and 3 counted failed make failed 5.
    stats.failed = std::max(stats.failed, stats.total - completed);
  }
  const double totalCost = stats.totalCost;
  RunFields ended;
  ended.processingStats = std::move(stats);
  ended.isProcessing = false;
  // The run's manifest is set first; the ending then replaces it with the finalized one or clears
  // it.
  ended.currentBatch = outcome.manifest;
  session.setFields(std::move(ended));
  if (session.cancelRequested()) {
    endCancelled(session, request, batch, outcome.lock, completed, totalCost);
  } else {
    endNormally(session, request, batch, outcome, totalCost);
  }
  // Runs after either ending, so a cancelled test run with a page done also calibrates.
  calibrate(session, request, models, completed, totalCost);
}

}  // namespace quillmark::processing
