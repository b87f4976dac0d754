// The run's building blocks under concurrency: the limiter's bound and order, the batcher's
// pace and log rule, the saver's coalesced writes, retry and merge with a rename, the run lock
// across holders.

#include "core/processing/concurrency_limiter.hpp"
#include "core/processing/manifest_saver.hpp"
#include "core/processing/progress_batcher.hpp"
#include "core/processing/run_lock.hpp"
#include "core/processing/time_tracker.hpp"
#include "core/storage/batch_store.hpp"
#include "core/util/error.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <vector>

namespace quillmark::processing {
namespace {

using namespace std::chrono_literals;

// The limiter has two slots and twelve jobs. Each job records its start order, raises the running
// count and pushes the peak up, and job 3 throws. The other jobs still run, so all twelve starts
// are recorded.
TEST(ConcurrencyLimiter, RunsAtMostNAtOnceInOrderAndSurvivesFailingJobs) {
  ConcurrencyLimiter limiter(2);
  std::atomic<int> running{0};
  std::atomic<int> peak{0};
  std::mutex mutex;
  std::vector<int> started;
  for (int job = 0; job < 12; ++job) {
    limiter.schedule([&, job] {
      {
        std::lock_guard lock(mutex);
        started.push_back(job);
      }
      // compare_exchange_weak reloads seen when it fails, so the loop stops once the swap succeeds
      // or another job has already stored a peak at least as high. peak therefore ends as the most
      // jobs that ran at once.
      const int now = ++running;
      int seen = peak.load();
      while (now > seen && !peak.compare_exchange_weak(seen, now)) {
      }
      // The sleep keeps jobs overlapping so that both slots are really filled. Without it, peak
      // could stay at 1 and the bound would not be tested.
      std::this_thread::sleep_for(5ms);
      --running;
      // The throw comes after the decrement, so the failing job does not leave running raised for
      // the jobs that follow.
      if (job == 3) throw std::runtime_error("job 3 broke");
    });
  }
  // waitIdle waits for all jobs and then hands the job's exception back to the caller.
  EXPECT_THROW(limiter.waitIdle(), std::runtime_error);
  EXPECT_EQ(peak.load(), 2);
  ASSERT_EQ(started.size(), 12u);
  // First in, first out: with two runners a job never starts more than one place early.
  for (std::size_t i = 0; i < started.size(); ++i) EXPECT_LE(std::abs(started[i] - static_cast<int>(i)), 1);
}

// With a limit of 1, six jobs spin on the release flag, so they pile up as one active and five
// pending.
TEST(ConcurrencyLimiter, LimitChangesWhileRunningAndQueueCanBeDropped) {
  ConcurrencyLimiter limiter(1);
  std::atomic<bool> release{false};
  std::atomic<int> running{0};
  std::atomic<int> done{0};
  for (int job = 0; job < 6; ++job) {
    limiter.schedule([&] {
      ++running;
      while (!release) std::this_thread::sleep_for(1ms);
      --running;
      ++done;
    });
  }
  // Twenty milliseconds give the first job time to start before the counts are read.
  std::this_thread::sleep_for(20ms);
  EXPECT_EQ(limiter.activeCount(), 1u);
  EXPECT_EQ(limiter.pendingCount(), 5u);
  // Raising the limit to 3 lets two pending jobs start without waiting for the running one to
  // finish. The loop polls for up to about 200 ms.
  limiter.setLimit(3);
  for (int wait = 0; wait < 200 && running < 3; ++wait) std::this_thread::sleep_for(1ms);
  EXPECT_EQ(running.load(), 3);
  // clearQueue returns how many pending jobs it dropped: six scheduled minus three running leaves
  // 3.
  EXPECT_EQ(limiter.clearQueue(), 3u);
  // The jobs are released only after the queue is cleared, so the dropped jobs never run and done
  // ends at 3.
  release = true;
  limiter.waitIdle();
  EXPECT_EQ(done.load(), 3);
}

// Both the constructor and setLimit reject limits of 0 and -1. A nullopt limit is accepted and
// means no bound.
TEST(ConcurrencyLimiter, RefusesALimitBelowOne) {
  for (const int limit : {0, -1}) {
    EXPECT_THROW(ConcurrencyLimiter{limit}, util::Error) << limit;
  }
  ConcurrencyLimiter unlimited(std::nullopt);
  EXPECT_THROW(unlimited.setLimit(0), util::Error);
}

// Collects each delta the batcher hands to its sink. The mutex guards the vector because the test
// polls count() while flushes may arrive.
struct Flushes {
  std::mutex mutex;
  std::vector<ProgressDelta> deltas;
  ProgressBatcher::Sink sink() {
    return [this](ProgressDelta delta) {
      std::lock_guard lock(mutex);
      deltas.push_back(std::move(delta));
    };
  }
  std::size_t count() {
    std::lock_guard lock(mutex);
    return deltas.size();
  }
};

// The 30 completions at 0.01 each add up to a cost of 0.3. Warnings come at pages 0, 10 and 20, so
// 3 of them. Routine lines are capped: page 0 gives an info and a warning (2 entries), and pages 1
// to 8 bring the count to 10. That keeps 9 infos, for pages 0 to 8. Later infos are dropped, but
// both later warnings are still kept.
TEST(ProgressBatcher, GathersABurstIntoOneFlushAndKeepsEveryWarning) {
  Flushes flushes;
  ProgressBatcher batcher(flushes.sink(), 200ms);
  batcher.flush();  // the next flush is now a full interval away
  for (int page = 0; page < 30; ++page) {
    batcher.addCompletion(0.01);
    batcher.addLog(info("Processing page " + std::to_string(page)));
    if (page % 10 == 0) batcher.addLog(warning("slow " + std::to_string(page)));
  }
  batcher.addFailure(2);
  batcher.addVersionCompletion();
  // At half the 200 ms interval, nothing may have been delivered yet.
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(flushes.count(), 0u) << "nothing may reach the window before the interval";
  // Polls for up to about a second until the timed flush arrives.
  for (int wait = 0; wait < 100 && flushes.count() == 0; ++wait) std::this_thread::sleep_for(10ms);
  // The assertion after this expects dispose to add no second delta, so every addition must have
  // landed in the one timed flush.
  batcher.dispose();
  ASSERT_EQ(flushes.count(), 1u);
  const ProgressDelta& delta = flushes.deltas.front();
  EXPECT_EQ(delta.completed, 30);
  EXPECT_EQ(delta.failed, 2);
  EXPECT_EQ(delta.versionsCompleted, 1);
  EXPECT_NEAR(delta.cost, 0.3, 1e-9);
  int routine = 0;
  int warnings = 0;
  for (const LogEntry& entry : delta.logs) {
    (entry.level == "warning" ? warnings : routine)++;
    EXPECT_FALSE(entry.id.empty());
    EXPECT_GT(entry.timestamp, 0);
  }
  EXPECT_EQ(routine, 9) << "routine lines stop once ten entries of any level are pending";
  EXPECT_EQ(warnings, 3);
}

// A 10 s interval never elapses during the test, so only dispose can deliver the single pending
// completion.
TEST(ProgressBatcher, DisposeDeliversWhatIsPending) {
  Flushes flushes;
  {
    ProgressBatcher batcher(flushes.sink(), 10s);
    batcher.flush();
    batcher.addCompletion();
    batcher.dispose();
  }
  ASSERT_EQ(flushes.count(), 1u);
  EXPECT_EQ(flushes.deltas.front().completed, 1);
}

// Builds a manifest with file a as an image and file b as a PDF, and a total of 2.
storage::BatchManifest twoFileManifest() {
  storage::BatchManifest manifest;
  manifest.id = "batch-2026-01-01-100000-abcdef";
  for (const char* id : {"a", "b"}) {
    storage::ManifestFile file;
    file.id = id;
    file.originalName = std::string(id) + (id[0] == 'a' ? ".jpg" : ".pdf");
    file.type = id[0] == 'a' ? "image" : "pdf";
    manifest.files.push_back(file);
  }
  manifest.stats.total = 2;
  return manifest;
}

// failuresLeft starts at 1, and the post-decrement makes only the first write throw. The writer is
// called again after that failure, so the changes are not lost.
TEST(ManifestSaver, CoalescesChangesIntoOneWriteAndRetriesAFailedOne) {
  std::mutex mutex;
  std::vector<storage::BatchManifest> written;
  std::atomic<int> failuresLeft{1};
  ManifestSaver saver({}, twoFileManifest(), 100ms, [&](const storage::BatchManifest& manifest) {
    if (failuresLeft-- > 0) throw util::Error(util::ErrorKind::Io, "disk full");
    std::lock_guard lock(mutex);
    written.push_back(manifest);
  });
  // File a ends completed after an error, which must clear its message. The unknown id matches no
  // file and raises neither count.
  saver.updateFileStatus("a", "error", "Rate limited");
  saver.updateFileStatus("a", "completed");
  saver.setPageCount("b", 4);
  saver.updateFileStatus("b", "error", "Timeout on retry");
  saver.updateFileStatus("unknown", "completed");
  // The first save fails; the next interval writes everything once.
  for (int wait = 0; wait < 200 && saver.writeCount() == 0; ++wait) std::this_thread::sleep_for(5ms);
  // The extra 150 ms is longer than one 100 ms interval, so a second write would be caught if the
  // saver made one.
  std::this_thread::sleep_for(150ms);
  ASSERT_EQ(saver.writeCount(), 1);
  const storage::BatchManifest& manifest = written.front();
  // When a file completes, its record name is derived from its id: "a" becomes "a.json".
  EXPECT_EQ(manifest.files[0].transcriptionFile, "a.json");
  EXPECT_EQ(manifest.files[0].error, std::nullopt) << "a completed file keeps no earlier error";
  EXPECT_EQ(manifest.files[1].pageCount, 4);
  EXPECT_EQ(manifest.files[1].error, "Timeout on retry");
  EXPECT_EQ(manifest.stats.completed, 1);
  EXPECT_EQ(manifest.stats.failed, 1);
  saver.flush();
  EXPECT_EQ(saver.writeCount(), 1) << "a flush with nothing new writes nothing";
}

// The manifest is written to disk first under "Old name". A rename on disk then happens between
// the saver's flushes.
TEST(ManifestSaver, KeepsANameGivenWhileTheRunSavesAndWritesOnlyItsOwnBatch) {
  testing::TempFolder folder;
  const auto work = folder / "work";
  storage::BatchManifest manifest = twoFileManifest();
  manifest.name = "Old name";
  std::filesystem::create_directories(work / "batches" / manifest.id);
  storage::writeManifest(work, manifest);
  {
    // With a one-hour interval the timer never fires here. Writes come only from flush() and the
    // destructor's final flush.
    ManifestSaver saver(work, manifest, 1h);
    saver.updateFileStatus("a", "completed");
    saver.flush();
    ASSERT_TRUE(storage::renameBatch(work, manifest.id, "Parish registers"));  // another window, or the CLI
    saver.updateFileStatus("b", "error", "Timeout on retry");
  }  // the final flush
  // The final flush must keep the name found on disk while still writing this saver's file
  // statuses.
  const storage::BatchManifest saved = *storage::readManifest(work, manifest.id);
  EXPECT_EQ(saved.name, "Parish registers");
  EXPECT_EQ(saved.files[0].status, "completed");
  EXPECT_EQ(saved.files[1].status, "error");
}

// The average is 30000 over three samples. Only durations strictly above three times the average
// count, so 90001 is an outlier and 90000 is not.
TEST(TimeTracker, OutlierNeedsThreeSamplesAndAMinuteAndThreeTimesTheAverage) {
  TimeTracker tracker;
  tracker.recordCompletion(30000);
  tracker.recordCompletion(30000);
  // With only two samples, even 200000 is not treated as an outlier.
  EXPECT_FALSE(tracker.isSlowOutlier(200000));
  tracker.recordCompletion(30000);
  EXPECT_TRUE(tracker.isSlowOutlier(90001));
  EXPECT_FALSE(tracker.isSlowOutlier(90000));
  TimeTracker fast;
  for (int i = 0; i < 3; ++i) fast.recordCompletion(1000);
  // Three times the average of 1000 is 3000, so 59000 is above that threshold, yet it stays below
  // the one-minute floor.
  EXPECT_FALSE(fast.isSlowOutlier(59000)) << "below a minute is never an outlier";
  for (int i = 0; i < 25; ++i) fast.recordCompletion(2000);
  // 25 samples of 2000 push all three 1000 values out of a 20-sample window, leaving an average of
  // exactly 2000.
  EXPECT_DOUBLE_EQ(fast.getAverageMs(), 2000) << "only the last 20 durations count";
}

// The lock is a batch.lock file inside the batch's own folder, and tryAcquire returns an empty
// optional when the lock is taken.
TEST(RunLock, OneHolderAtATimeSeenThroughTheBatchFolderItself) {
  testing::TempFolder folder;
  const auto work = folder / "work";
  std::filesystem::create_directories(work / "batches" / "batch-x");
  std::filesystem::create_directories(work / "batches" / "batch-y");
  EXPECT_FALSE(RunLock::isHeld(work, "batch-x"));
  std::optional<RunLock> first = RunLock::tryAcquire(work, "batch-x");
  ASSERT_TRUE(first);
  EXPECT_TRUE(std::filesystem::exists(work / "batches" / "batch-x" / "batch.lock")) << "the lock lives with the batch";
  EXPECT_TRUE(RunLock::isHeld(work, "batch-x"));
  EXPECT_FALSE(RunLock::tryAcquire(work, "batch-x")) << "a second run of the same batch";
  // A lock on one batch does not block a different batch in the same working folder.
  EXPECT_TRUE(RunLock::tryAcquire(work, "batch-y"));
  // The same working folder reached by another path (a mount, a link) shares the lock.
  std::filesystem::create_directory_symlink(work, folder / "work-link");
  // The work-link path goes through a directory symlink, yet it must see the same held lock.
  EXPECT_TRUE(RunLock::isHeld(folder / "work-link", "batch-x"));
  EXPECT_FALSE(RunLock::tryAcquire(folder / "work-link", "batch-x"));
  // Resetting the optional destroys the RunLock, which must release the batch.
  first.reset();
  EXPECT_FALSE(RunLock::isHeld(work, "batch-x"));
  EXPECT_TRUE(RunLock::tryAcquire(work, "batch-x"));
  EXPECT_FALSE(RunLock::isHeld(work, "batch-absent")) << "a batch that does not exist is not running";
}

}  // namespace
}  // namespace quillmark::processing
