// Whole live runs through the real page driver and an OpenAI-protocol server on loopback:
// pages saved once each, versions, the test-run limit, cancel, time-outs, rate limits, and a
// page whose record cannot be written.

#include "core/processing/run_session.hpp"
#include "core/storage/batch_store.hpp"
#include "core/util/error.hpp"
#include "tests/core/processing/run_fixture.hpp"
#include "tests/support/fake_providers.hpp"
#include "tests/support/steady_provider.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace quillmark::processing::test {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::ordered_json;

// Each test gets a temp folder with work/batches, src and tmp. request() points the OpenAI
// endpoint variable at the given server and fills a two-thread run with fixed prices and a temp
// folder. run() drives a RunSession to the end against the window listener.
class LiveRun : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char* name : {"work/batches", "src", "tmp"}) std::filesystem::create_directories(folder_ / name);
  }

  LiveRunRequest request(const std::string& baseUrl, std::vector<images::QueueFile> queue,
                         std::vector<std::string> models = {}) {
    // emplace destroys any earlier ScopedEnvironment first, so each call re-points the variable at
    // the latest server.
    endpoint_.emplace("QUILLMARK_ENDPOINT_OPENAI", baseUrl);
    LiveRunRequest run;
    run.workingFolder = folder_ / "work";
    run.queue = std::move(queue);
    run.provider = openAiProvider(std::move(models));
    run.threadCount = 2;
    run.services = testServices(prices_, folder_ / "tmp");
    return run;
  }

  images::QueueFile image(const std::string& id) {
    writeJpeg(folder_ / "src" / (id + ".jpg"));
    return queued(id, folder_ / "src" / (id + ".jpg"));
  }
  images::QueueFile pdf(const std::string& id, int pages) {
    writePdf(folder_ / "src" / (id + ".pdf"), pages);
    return queued(id, folder_ / "src" / (id + ".pdf"));
  }

  // Runs to the end and returns the batch id the window was shown.
  std::string run(LiveRunRequest request) {
    // The session reports every update to the fixture's window. wait() blocks until the run ends,
    // so the later checks see the final state.
    RunSession session(window_.listener());
    EXPECT_TRUE(session.startRun(std::move(request)));
    session.wait();
    return batchIdShown(window_);
  }

  // Returns an empty string when the run never published processingStats, for example when it
  // refused to start.
  static std::string batchIdShown(const Window& window) {
    const Json stats = window.field("processingStats");
    return stats.is_object() ? stats.value("batchId", "") : "";
  }

  std::filesystem::path batch(const std::string& id) const { return folder_ / "work" / "batches" / id; }
  storage::BatchManifest manifest(const std::string& id) const {
    return *storage::readManifest(folder_ / "work", id);
  }

  testing::TempFolder folder_;
  FixedPrices prices_;
  std::optional<testing::ScopedEnvironment> endpoint_;
  Window window_;
};

// One image plus a three-page PDF makes 4 pages. The first model transcribes them, and the second
// makes 4 versions, so there are 8 requests. At 0.002 per request that costs 0.016. The manifest
// counts 2 documents, while the window counts pages.
TEST_F(LiveRun, SavesEveryPageOnceMakesVersionsAndFinalizesFromTheRecords) {
  testing::SteadyProviderServer provider;
  const std::string id =
      run(request(provider.baseUrl(), {image("first"), pdf("scan", 3)}, {"gpt-test", "gpt-other"}));

  EXPECT_EQ(filesIn(batch(id) / "transcriptions").size(), 4u);
  EXPECT_EQ(filesIn(batch(id) / "versions").size(), 4u);
  EXPECT_EQ(provider.requestCount(), 8);
  const storage::BatchManifest saved = manifest(id);
  EXPECT_EQ(saved.status, "completed");
  EXPECT_EQ(saved.stats.completed, 2);
  EXPECT_EQ(saved.files[1].pageCount, 3);
  EXPECT_NEAR(saved.stats.totalCost.value_or(0), 8 * 0.002, 1e-9);

  const Json stats = window_.field("processingStats");
  // The window's total is set once, to the page count of 4, and never to the document count of 2.
  EXPECT_EQ(window_.totals(), std::vector<int>{4}) << "pages from the start, never documents";
  EXPECT_EQ(stats["completed"], 4);
  EXPECT_EQ(stats["versionsCompleted"], 4);
  EXPECT_TRUE(stats.contains("endTime"));
  EXPECT_EQ(window_.field("isProcessing"), false);
  EXPECT_TRUE(window_.field("activeTask").is_null());
  EXPECT_EQ(window_.results(), 4);
  EXPECT_EQ(window_.views().back(), "results");
  EXPECT_TRUE(window_.logged("info: Processing with 2 models: gpt-test, gpt-other"));
  EXPECT_TRUE(window_.logged("info: Creating versions with 1 additional model..."));
  EXPECT_TRUE(window_.logged("success: Created 4 versions"));
  EXPECT_TRUE(window_.logged("success: Completed processing 2 items (0 failed)"));
  EXPECT_TRUE(filesIn(folder_ / "tmp").empty()) << "images kept for the versions are removed";
}

// The limit of 5 stops inside the 12-page PDF, so the image is never sent. The cost per page is 5
// × 0.002 / 5 = 0.002.
TEST_F(LiveRun, TestRunSendsOnlyThePageLimitAndMeasuresTheCostPerPage) {
  testing::SteadyProviderServer provider;
  LiveRunRequest test = request(provider.baseUrl(), {pdf("long", 12), image("after")});
  test.pageLimit = 5;
  const std::string id = run(std::move(test));

  const auto pages = filesIn(batch(id) / "transcriptions");
  ASSERT_EQ(pages.size(), 5u);
  EXPECT_EQ(pages.back().filename(), "long-page-5.json");
  EXPECT_EQ(provider.requestCount(), 5);
  const storage::BatchManifest saved = manifest(id);
  EXPECT_EQ(saved.name, "Test run (5 pages)");
  EXPECT_EQ(saved.files[0].pageCount, 12) << "a test run does not store its limit as the page count";
  EXPECT_EQ(window_.totals(), std::vector<int>{5});
  const Json calibration = window_.field("testRunCalibration");
  EXPECT_EQ(calibration["pages"], 5);
  EXPECT_NEAR(calibration["costPerPage"].get<double>(), 0.002, 1e-9);
  EXPECT_TRUE(window_.logged(
      "info: Test run cost $0.0020 per page. The Start button's estimate now uses this figure."));
}

TEST_F(LiveRun, CancelBeforeAnyPageFinishedRemovesTheBatch) {
  // Each reply is delayed by 2 s, so cancelling once the first request arrives ensures no page has
  // finished yet.
  testing::SteadyProviderServer provider(2s);
  RunSession session(window_.listener());
  ASSERT_TRUE(session.startRun(request(provider.baseUrl(), {image("a"), image("b"), image("c")})));
  while (provider.requestCount() == 0) std::this_thread::sleep_for(5ms);
  session.cancel();
  session.wait();

  const std::string id = batchIdShown(window_);
  ASSERT_FALSE(id.empty());
  EXPECT_FALSE(std::filesystem::exists(batch(id)));
  EXPECT_TRUE(window_.logged("warning: Cancelling processing..."));
  EXPECT_TRUE(window_.logged("info: Processing cancelled. No images were completed, batch removed."));
  EXPECT_EQ(window_.views().back(), "queue");
  EXPECT_EQ(window_.field("cancelProcessing"), false);
  EXPECT_EQ(window_.field("isProcessing"), false);
  EXPECT_TRUE(window_.field("activeTask").is_null());
}

// The first reply stalls until the 600 ms hard limit fires, which is logged as 1s. The page is
// queued for the end, and the second scripted reply completes it. The page counts as one
// completion and no failure.
TEST_F(LiveRun, APageThatTimesOutOnceIsRetriedAtTheEndAndCountsOnce) {
  testing::FakeProviderServer provider;
  testing::ScriptedReply stalled = testing::chatCompletionReply("never arrives");
  stalled.stallHalfway = true;
  provider.script({stalled, testing::chatCompletionReply("The page text")});
  LiveRunRequest slow = request(provider.baseUrl(), {image("page")});
  slow.services.hardTimeoutMs = 600;
  const std::string id = run(std::move(slow));
  // Lets the stalled scripted reply finish before the server goes out of scope.
  provider.release();

  EXPECT_TRUE(window_.logged("warning: Timeout after 1s: page.jpg - will retry at end"));
  EXPECT_TRUE(window_.logged("info: Retrying 1 timed-out items..."));
  EXPECT_EQ(window_.field("processingStats")["completed"], 1);
  EXPECT_EQ(window_.field("processingStats")["failed"], 0);
  const storage::BatchManifest saved = manifest(id);
  EXPECT_EQ(saved.status, "completed");
  EXPECT_EQ(saved.files[0].status, "completed");
  EXPECT_EQ(platform::readJsonFile(batch(id) / "transcriptions" / "page.json")->value("transcription", ""),
            "The page text");
}

// Once a page's time-out has fired, only a cancellation is the time-out (the page is tried
// again at the end), whatever its message says; any other failure is the page's own.
struct FailureAfterTimeOut {
  // This name becomes the test's suffix through the lambda in the instantiation.
  const char* name;
  util::ErrorKind kind;
  const char* message;
  bool retriedAtTheEnd;
};

class PageTimeOut : public LiveRun, public ::testing::WithParamInterface<FailureAfterTimeOut> {};

// The first call blocks until the page's stop is requested by the 600 ms limit, then throws the
// given kind and message. A retry at the end makes a second, successful call, so the call count
// shows which path was taken.
TEST_P(PageTimeOut, IsDecidedByTheKindOfFailure) {
  std::atomic<int> calls{0};
  // The address only fills in the endpoint setting; every result comes from the transcribe hook.
  LiveRunRequest slow = request("http://127.0.0.1:9", {image("page")});
  slow.services.hardTimeoutMs = 600;
  slow.services.transcribe = [&calls](const engine::PageTranscription& page) {
    if (calls++ == 0) {
      std::mutex mutex;
      std::condition_variable_any stopped;
      std::unique_lock lock(mutex);
      // The predicate is always false, so this wait returns only when page.stop is requested.
      stopped.wait(lock, page.stop, [] { return false; });
      throw util::Error(GetParam().kind, GetParam().message);
    }
    engine::DriverResult result;
    result.text = "The page text";
    result.model = "gpt-test";
    return result;
  };
  run(std::move(slow));

  const bool retried = GetParam().retriedAtTheEnd;
  EXPECT_EQ(calls, retried ? 2 : 1);
  EXPECT_EQ(window_.logged("warning: Timeout after 1s: page.jpg - will retry at end"), retried);
  EXPECT_EQ(window_.logged(std::string("error: Failed: page.jpg - ") + GetParam().message), !retried);
  EXPECT_EQ(window_.field("processingStats")["completed"], retried ? 1 : 0);
  EXPECT_EQ(window_.field("processingStats")["failed"], retried ? 0 : 1);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, PageTimeOut,
    ::testing::Values(FailureAfterTimeOut{"CancellationInAnyWords", util::ErrorKind::Cancelled, "Stopped", true},
                      FailureAfterTimeOut{"ProviderFailureThatSaysAborted", util::ErrorKind::Provider,
                                          "The upstream connection was aborted", false}),
    [](const auto& info) { return std::string(info.param.name); });

// The driver's stop kind reaches the progress log as its notice and the saved page as its name.
TEST_F(LiveRun, APageThatStoppedEarlyIsLoggedAndSavedWithWhy) {
  // The hook returns partial text marked as stopped at the limit. The log must carry the stop
  // kind's notice, and the saved record must carry its name, "limit".
  LiveRunRequest cut = request("http://127.0.0.1:9", {image("page")});
  cut.services.transcribe = [](const engine::PageTranscription&) {
    engine::DriverResult result;
    result.text = "The page te";
    result.model = "gpt-test";
    result.stoppedEarly = engine::StopKind::Limit;
    return result;
  };
  const std::string id = run(std::move(cut));

  const std::string notice(engine::stopNotice(engine::StopKind::Limit));
  EXPECT_TRUE(window_.logged("warning: Stopped early: page.jpg. " + notice));
  EXPECT_EQ(platform::readJsonFile(batch(id) / "transcriptions" / "page.json")->value("stoppedEarly", ""), "limit");
}

// The first reply is a 429 error. The run waits and asks again, making two requests in all, and
// counts the page once.
TEST_F(LiveRun, ARateLimitIsWaitedOutAndThePageCountsOnce) {
  testing::FakeProviderServer provider;
  provider.script({testing::errorReply(429, "Rate limit reached", "1"), testing::chatCompletionReply("Text")});
  const std::string id = run(request(provider.baseUrl(), {image("page")}));

  EXPECT_EQ(provider.requests().size(), 2u);
  EXPECT_EQ(window_.field("processingStats")["completed"], 1);
  EXPECT_EQ(window_.field("processingStats")["failed"], 0);
  EXPECT_EQ(manifest(id).status, "completed");
}

TEST_F(LiveRun, APageWhoseRecordCannotBeWrittenIsAFailureNotACompletion) {
  testing::SteadyProviderServer provider;
  // A folder where the page's record belongs makes its write fail.
  Window blocking;
  const auto inner = blocking.listener();
  const std::filesystem::path work = folder_ / "work";
  // On every update that carries a current batch, this creates a directory where bad.json belongs,
  // so writing that record fails. create_directories does nothing if the path already exists, so
  // repeated updates are harmless. The update is then passed on to the recording window.
  RunSession session([&](const RunUpdate& update) {
    if (const auto& batch = update.fields.currentBatch.value()) {
      const std::string id = batch->id;
      std::filesystem::create_directories(work / "batches" / id / "transcriptions" / "bad.json");
    }
    inner(update);
  });
  ASSERT_TRUE(session.startRun(request(provider.baseUrl(), {image("bad"), image("good")})));
  session.wait();

  const std::string id = batchIdShown(blocking);
  // Only the bad page fails and the good one still completes. One failed file makes the batch's
  // overall status "error".
  EXPECT_EQ(blocking.field("processingStats")["completed"], 1);
  EXPECT_EQ(blocking.field("processingStats")["failed"], 1);
  const storage::BatchManifest saved = manifest(id);
  EXPECT_EQ(saved.files[0].status, "error");
  EXPECT_EQ(saved.files[1].status, "completed");
  EXPECT_EQ(saved.status, "error");
  const auto logs = blocking.logs();
  EXPECT_TRUE(std::any_of(logs.begin(), logs.end(),
                          [](const std::string& line) { return line.starts_with("warning: Failed to save to disk: "); }));
  EXPECT_TRUE(blocking.logged("success: Completed processing 1 items (1 failed)"));
}

TEST_F(LiveRun, AnUnreadablePdfFailsAsOneDocumentAndTheRunGoesOn) {
  testing::SteadyProviderServer provider;
  // The file has a .pdf name but holds plain text, so extraction fails for this one document while
  // the image still runs.
  std::ofstream(folder_ / "src" / "broken.pdf") << "not a pdf";
  const std::string id =
      run(request(provider.baseUrl(), {queued("broken", folder_ / "src" / "broken.pdf"), image("fine")}));

  const storage::BatchManifest saved = manifest(id);
  EXPECT_EQ(saved.files[0].status, "error");
  EXPECT_EQ(saved.files[1].status, "completed");
  const auto logs = window_.logs();
  EXPECT_TRUE(std::any_of(logs.begin(), logs.end(),
                          [](const std::string& line) { return line.starts_with("error: Failed to extract PDF: "); }));
  EXPECT_EQ(window_.field("processingStats")["failed"], 1);
}

TEST_F(LiveRun, NothingStartsWithoutAWorkingFolderOrFiles) {
  // Neither run gets far enough to contact port 1. Each must log its own error and leave the
  // batches folder empty.
  LiveRunRequest noFolder = request("http://127.0.0.1:1", {image("a")});
  noFolder.workingFolder.reset();
  run(std::move(noFolder));
  run(request("http://127.0.0.1:1", {}));
  EXPECT_TRUE(window_.logged("error: No working directory selected. Please set up a working folder first."));
  EXPECT_TRUE(window_.logged("error: No files to process."));
  EXPECT_EQ(window_.field("isProcessing"), false);
  EXPECT_TRUE(filesIn(folder_ / "work" / "batches").empty());
}

}  // namespace
}  // namespace quillmark::processing::test
