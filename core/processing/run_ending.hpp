#pragma once
// The pieces of a run's start and end that the live run and the resume share: the models of
// the run, the counters the window shows, and the endings (finalize, or remove an empty
// cancelled batch) with their log lines.

#include "core/processing/run_lock.hpp"
#include "core/processing/run_request.hpp"
#include "core/processing/run_session.hpp"
#include "core/storage/records.hpp"

#include <optional>
#include <string>
#include <vector>

namespace quillmark::processing {

struct RunModels {
  engine::ProviderSettings settings;  // primaryModel.model is the run's primary model
  std::vector<std::string> versions;  // extra models, in selection order
  std::vector<std::string> all;       // primary first
  std::string logLine;                // "Processing with ..."
};

RunModels chooseModels(const RunProvider& provider);

// The pages a document of the batch gives a run: a PDF's known count, else 1.
int documentPages(const storage::ManifestFile& file);

// isProcessing, with the counters and the task of a run of `manifest` starting with `completed`
// of its `total` pages saved and `failed` already lost.
RunFields runStartFields(const storage::BatchManifest& manifest, int total, int completed, int failed);

struct RunOutcome {
  storage::BatchManifest manifest;  // the saver's, after the final flush
  const RunLock* lock = nullptr;    // the batch's run lock, when the run could take it
};

void endLiveRun(RunSession& session, const LiveRunRequest& request, const storage::BatchManifest& batch,
                const RunModels& models, const RunOutcome& outcome);

// Finalizes the batch with `totalCost`; std::nullopt (logging "{failurePrefix}{error}") when
// that fails.
std::optional<storage::BatchManifest> finalizeRun(RunSession& session, const std::filesystem::path& workingFolder,
                                                  const std::string& batchId, std::optional<double> totalCost,
                                                  const std::string& failurePrefix);

// "Completed processing {completed} items ({failed} failed)", the document counts of the
// manifest, followed by ": {saved} of {total} pages saved" from the run's page counts
// when pages went unsaved that the document counts do not show.
std::string completedLine(const storage::BatchManifest& manifest, const ProcessingStats& pageStats);

}  // namespace quillmark::processing
