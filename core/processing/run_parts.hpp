#pragma once
// The machinery one run of a batch works with, shared by the live run and the resume: the
// limiter, the batcher feeding the window, the manifest saver, the time tracker, and the pages
// remembered for the versions and retry phases.

#include "core/processing/concurrency_limiter.hpp"
#include "core/processing/manifest_saver.hpp"
#include "core/processing/page_worker.hpp"
#include "core/processing/progress_batcher.hpp"
#include "core/processing/time_tracker.hpp"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace quillmark::processing {

struct RunSetup {
  std::filesystem::path workingFolder;
  storage::BatchManifest manifest;
  std::string providerId;
  engine::ProviderSettings settings;  // primary model chosen
  int threadCount = kDefaultThreadCount;
  bool linePositions = false;
  bool updatesQueue = true;
  bool keepImages = false;  // there are version models
};

class RunParts {
public:
  RunParts(RunSession& session, const RunServices& services, const RunSetup& setup);
  // Waits for every job, then disposes the batcher and flushes the saver.
  ~RunParts();

  // Waits while the limiter already holds `lookAhead` unstarted jobs, then schedules the page.
  // A limiter job itself must pass `waitForRoom` false: it would wait for the room its own
  // runner is needed to make.
  void schedulePage(PageWork work, bool waitForRoom = true);
  // Starts `job` under the limit (opening a resumed PDF counts against it).
  void scheduleJob(std::function<void()> job);
  // Rethrows the first job error that escaped, which the workers never let happen.
  void waitForJobs();

  // "Creating versions with {n} additional model(s)..." and one job per kept page and model.
  void runVersionsPhase(const std::vector<std::string>& models);
  // "Retrying {n} timed-out items..."; a second time-out fails the page for good.
  void runRetryPhase();
  // Dispose the batcher (final flush) and flush the saver; safe to call twice.
  void finish();

  ProgressBatcher& batcher() { return batcher_; }
  ManifestSaver& saver() { return saver_; }
  const RunContext& context() const { return context_; }
  std::size_t lookAhead() const { return lookAhead_; }

private:
  void settlePage(PageWork work, const PageWorkerResult& result);
  void prepareAhead(PageWork& work);

  RunSession& session_;
  std::unique_ptr<KeptImages> keptImages_;
  std::unique_ptr<lines::PageRecognition> recognition_;
  TimeTracker tracker_;
  ProgressBatcher batcher_;
  ManifestSaver saver_;
  RunContext context_;
  std::size_t lookAhead_;
  std::mutex mutex_;
  std::vector<PageWork> keptPages_;  // guarded by mutex_; in finishing order
  std::vector<PageWork> timedOut_;   // guarded by mutex_
  bool finished_ = false;
  // Renders and encodes pages while their workers are still busy with earlier ones, one page
  // per core at a time; waits for its own tasks, which use nothing of this object.
  ConcurrencyLimiter preparer_;
  ConcurrencyLimiter limiter_;  // last: its destructor waits for jobs using the parts above
};

}  // namespace quillmark::processing
