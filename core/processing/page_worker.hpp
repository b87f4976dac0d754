#pragma once
// The workers of a run: one page with the run's primary model, and one page with an extra
// model (a version). Both run inside limiter jobs and report through the run's batcher and
// manifest saver; a page record is written the moment its text arrives.

#include "core/engine/transcribe_page.hpp"
#include "core/lines/line_record.hpp"
#include "core/processing/manifest_saver.hpp"
#include "core/processing/page_work.hpp"
#include "core/processing/progress_batcher.hpp"
#include "core/processing/run_request.hpp"
#include "core/processing/run_session.hpp"
#include "core/processing/time_tracker.hpp"
#include "core/storage/records.hpp"

#include <filesystem>
#include <optional>
#include <string>

namespace quillmark::processing {

// What every worker of one run shares. Everything it points to outlives the run's jobs.
struct RunContext {
  RunSession& session;
  const RunServices& services;
  std::filesystem::path batchFolder;
  std::string providerId;
  engine::ProviderSettings settings;  // primary model chosen for the run
  bool linePositions = false;
  ProgressBatcher& batcher;
  ManifestSaver& saver;
  TimeTracker& tracker;
  bool updatesQueue = true;  // the live run reports queue documents; a resume has none
  // Where a finished page's image is kept for the versions phase; none when there are no
  // version models.
  KeptImages* keptImages = nullptr;
  // Recognised words per page task, shared by the page and its versions; null: none.
  lines::PageRecognition* recognition = nullptr;
};

struct PageWorkerResult {
  std::optional<storage::TranscriptionRecord> record;
  std::optional<std::filesystem::path> keptImage;  // with RunContext::keptImages
  bool timedOut = false;
  long long durationMs = 0;
};

// Never throws: a failure is counted, logged and marked on the document. Nothing is counted
// when the run was cancelled, and a time-out is returned for the retry phase.
PageWorkerResult runPageWorker(const RunContext& run, const PageWork& work);

// True when a version was created and saved. Never throws.
bool runVersionWorker(const RunContext& run, const PageWork& work, const std::string& model);

}  // namespace quillmark::processing
