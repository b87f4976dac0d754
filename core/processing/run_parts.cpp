/*
 * Drives one run's pages: schedulePage starts a page's rendering on the preparer pool and queues
 * its worker on the limiter, and settlePage files finished pages as timed out or kept. The two
 * later phases replay those lists on the same limiter. The batcher carries worker progress to the
 * session, and finish flushes batcher and saver once, after the destructor has drained the
 * limiter.
 */
#include "core/processing/run_parts.hpp"

#include "core/util/log.hpp"

#include <algorithm>
#include <future>
#include <utility>

namespace quillmark::processing {
namespace {

std::string plural(std::size_t count) { return count == 1 ? "" : "s"; }

}  // namespace

// Kept images and line recognition exist only when asked for (recognition also needs a
// recognizer), so the context otherwise gets null pointers; its batch folder is
// workingFolder/batches/{manifest id}.
RunParts::RunParts(RunSession& session, const RunServices& services, const RunSetup& setup)
    : session_(session),
      keptImages_(setup.keepImages ? std::make_unique<KeptImages>(services.temporaryFolder) : nullptr),
      recognition_(setup.linePositions && services.recognizer
                       ? std::make_unique<lines::PageRecognition>(services.recognizer)
                       : nullptr),
      tracker_(services.hardTimeoutMs),
      batcher_([&session](ProgressDelta delta) { session.applyProgress(std::move(delta)); },
               services.batcherInterval),
      saver_(setup.workingFolder, setup.manifest, services.saverInterval),
      context_{session,       services, setup.workingFolder / "batches" / setup.manifest.id,
               setup.providerId, setup.settings, setup.linePositions,
               batcher_,      saver_,   tracker_,
               setup.updatesQueue, keptImages_.get(), recognition_.get()},
      // Pages wait unrendered, so the look-ahead bounds the list of waiting tasks rather than
      // pixels; one worker's worth keeps every worker fed.
      lookAhead_(static_cast<std::size_t>(setup.threadCount)),
      preparer_(preparationThreads()),
      limiter_(setup.threadCount) {}

RunParts::~RunParts() {
  // Unstarted jobs are dropped and running ones awaited, their errors only logged since a
  // destructor must not throw.
  limiter_.clearQueue();
  try {
    limiter_.waitIdle();
  } catch (const std::exception& failure) {
    util::logError(util::kAppTag, std::string("a run job failed: ") + failure.what());
  }
  finish();
}

void RunParts::scheduleJob(std::function<void()> job) { limiter_.schedule(std::move(job)); }

// Pages are prepared as they are scheduled; with the limiter holding at most `lookAhead`
// waiting pages, the images alive are those of the running and the waiting pages only.
void RunParts::prepareAhead(PageWork& work) {
  auto promise = std::make_shared<std::promise<std::shared_ptr<const PreparedPage>>>();
  work.prepared = promise->get_future().share();
  PageWork source = work;
  // The preparer's copy drops the future, so it holds no reference to the result it is about to
  // produce.
  source.prepared.reset();
  // The stop token is taken now, so this run's cancel reaches the rendering; any exception is
  // stored in the promise and surfaces when the worker reads the future.
  preparer_.schedule([promise, source = std::move(source), stop = session_.runToken()] {
    try {
      promise->set_value(std::make_shared<const PreparedPage>(preparePage(source, stop)));
    } catch (...) {
      promise->set_exception(std::current_exception());
    }
  });
}

void RunParts::schedulePage(PageWork work, bool waitForRoom) {
  if (waitForRoom) limiter_.waitForRoom(lookAhead_);
  // Preparation starts before the worker is queued, so the page renders while the limiter waits
  // for a free runner.
  prepareAhead(work);
  limiter_.schedule([this, work = std::move(work)]() mutable {
    const PageWorkerResult result = runPageWorker(context_, work);
    settlePage(std::move(work), result);
  });
}

void RunParts::settlePage(PageWork work, const PageWorkerResult& result) {
  work.prepared.reset();  // a retried page is prepared again; kept pages read their file
  std::lock_guard lock(mutex_);
  // A time-out wins over a kept image; a page with neither is not remembered.
  if (result.timedOut) {
    timedOut_.push_back(std::move(work));
  } else if (result.keptImage) {
    work.keptImage = result.keptImage;
    work.pdf.reset();  // the kept image is what versions send
    keptPages_.push_back(std::move(work));
  }
}

void RunParts::waitForJobs() { limiter_.waitIdle(); }

void RunParts::runVersionsPhase(const std::vector<std::string>& models) {
  std::vector<PageWork> pages;
  {
    std::lock_guard lock(mutex_);
    // Copied, not swapped, so the kept list stays intact; 3 kept pages and 2 models make 6 jobs.
    pages = keptPages_;
  }
  if (models.empty() || pages.empty() || session_.cancelRequested()) return;
  session_.log(info("Creating versions with " + std::to_string(models.size()) + " additional model" +
                    plural(models.size()) + "..."));
  std::atomic<int> created{0};
  for (const PageWork& page : pages) {
    for (const std::string& model : models) {
      if (session_.cancelRequested()) break;
      limiter_.waitForRoom(lookAhead_);
      // The references to page, model and created stay valid because waitIdle below waits for
      // every job; created is atomic since jobs run on several runners.
      limiter_.schedule([this, &page, &model, &created] {
        if (runVersionWorker(context_, page, model)) ++created;
      });
    }
  }
  limiter_.waitIdle();
  batcher_.flush();
  session_.log(success("Created " + std::to_string(created.load()) + " versions"));
}

void RunParts::runRetryPhase() {
  std::vector<PageWork> pages;
  {
    std::lock_guard lock(mutex_);
    // Swapping empties the list; a retried page goes straight through runPageWorker, not
    // settlePage, so a second time-out never lands in it again.
    pages.swap(timedOut_);
  }
  if (pages.empty() || session_.cancelRequested()) return;
  session_.log(info("Retrying " + std::to_string(pages.size()) + " timed-out items..."));
  for (PageWork& page : pages) {
    if (session_.cancelRequested()) break;
    limiter_.waitForRoom(lookAhead_);
    limiter_.schedule([this, &page] {
      // A page finishing on retry needs nothing more here; a second time-out counts a failure,
      // logs it, marks the file as errored in the manifest and, when the queue is updated, in the
      // queue too.
      if (!runPageWorker(context_, page).timedOut) return;
      batcher_.addFailure();
      batcher_.addLog(error("Permanently failed after retry: " + page.task.fileName));
      saver_.updateFileStatus(page.task.originalFileId, "error", "Timeout on retry");
      if (context_.updatesQueue) {
        batcher_.addQueueChange({page.task.originalFileId, {{"status", "error"}, {"error", "Timeout on retry"}}});
      }
    });
  }
  limiter_.waitIdle();
}

void RunParts::finish() {
  if (finished_) return;
  finished_ = true;
  // The batcher is disposed before the saver flushes, and the saver's write count joins the
  // session's tally.
  batcher_.dispose();
  saver_.flush();
  session_.countManifestWrites(saver_.writeCount());
}

}  // namespace quillmark::processing
