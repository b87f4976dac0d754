// A transcription batch sent as provider jobs against loopback fakes of both batch APIs, from
// the send through the checks that import it to the finalized batch.

#include "core/jobs/batch_import.hpp"
#include "core/jobs/batch_stop.hpp"
#include "core/jobs/remote_records.hpp"
#include "core/processing/run_lock.hpp"
#include "tests/core/jobs/jobs_fixture.hpp"

#include <thread>

namespace quillmark::jobs::test {
namespace {

// Runs once per provider through the Providers instantiation further down, with a fresh fixture
// for each test.
class BatchJobs : public ::testing::TestWithParam<BatchService>, public JobsFixture {};

// Turns the provider name into the test name suffix, giving test names that end in Anthropic or
// Google.
std::string serviceName(const ::testing::TestParamInfo<BatchService>& info) { return providerName(info.param); }

// Filters the recorded requests by exact method and a substring of the path, keeping the server's
// recording order; the result is empty when nothing matches.
std::vector<testing::RecordedRequest> requestsTo(const testing::FakeBatchServer& server, const std::string& method,
                                                 const std::string& pathPart) {
  std::vector<testing::RecordedRequest> found;
  for (auto& request : server.requests()) {
    if (request.method == method && request.path.find(pathPart) != std::string::npos) found.push_back(request);
  }
  return found;
}

// Checks the wire shape of a send. One provider takes a single batch POST carrying the key and
// version headers. The other takes a two-step resumable upload of the JSONL input, followed by a
// batchGenerateContent call that names the uploaded file.
void expectProviderRequests(const testing::FakeBatchServer& server, BatchService service) {
  if (service == BatchService::Anthropic) {
    const auto posts = requestsTo(server, "POST", "/v1/messages/batches");
    ASSERT_FALSE(posts.empty());
    EXPECT_EQ(posts[0].header("x-api-key"), kApiKey);
    EXPECT_EQ(posts[0].header("anthropic-version"), "2023-06-01");
    return;
  }
  const auto uploads = requestsTo(server, "POST", "/upload/v1beta/files");
  // The first upload opens the resumable session and the second sends the bytes from offset zero
  // and finalizes it, so at least two are required.
  ASSERT_GE(uploads.size(), 2u);
  EXPECT_EQ(uploads[0].header("X-Goog-Upload-Protocol"), "resumable");
  EXPECT_EQ(uploads[0].header("X-Goog-Upload-Command"), "start");
  EXPECT_EQ(uploads[0].header("X-Goog-Upload-Header-Content-Type"), "application/jsonl");
  EXPECT_EQ(uploads[0].header("x-goog-api-key"), kApiKey);
  EXPECT_EQ(uploads[1].header("X-Goog-Upload-Command"), "upload, finalize");
  EXPECT_EQ(uploads[1].header("X-Goog-Upload-Offset"), "0");
  const auto creates = requestsTo(server, "POST", ":batchGenerateContent");
  ASSERT_FALSE(creates.empty());
  // The primary model's job is created first, so the first create goes to model-a and must
  // reference the uploaded input file by this name.
  EXPECT_EQ(creates[0].path, "/v1beta/models/model-a:batchGenerateContent");
  EXPECT_EQ(creates[0].json()["batch"]["input_config"]["file_name"], "files/in-u1");
}

TEST_P(BatchJobs, SplitOverSeveralJobsAndImportedOverSeveralChecks) {
  const BatchService service = GetParam();
  // Three pages, two models and at most two requests per job: each model's three lines split as 2
  // and 1, giving four jobs and six requests.
  const std::string batchId = send(service, 3, {"model-a", "model-b"}, {2, JobLimits::kMaxCharacters});
  ASSERT_FALSE(batchId.empty()) << ::testing::PrintToString(window.logs());
  const auto jobs = server.jobs();
  ASSERT_EQ(jobs.size(), 4u);
  // Jobs leave in this order: pages 1 and 2 for the primary model, then their versions for the
  // second model, then page 3 and its version; version ids add _v1 to the page id.
  EXPECT_EQ(jobs[0].requestIds, (std::vector<std::string>{"p1", "p2"}));
  EXPECT_EQ(jobs[1].requestIds, (std::vector<std::string>{"p1_v1", "p2_v1"}));
  EXPECT_EQ(jobs[2].requestIds, (std::vector<std::string>{"p3"}));
  EXPECT_EQ(jobs[3].requestIds, (std::vector<std::string>{"p3_v1"}));
  expectProviderRequests(server, service);
  // The remote record in the manifest keeps totals across all jobs, plus the models whose results
  // become versions rather than pages.
  const RemoteBatchInfo remote = manifest(batchId).remote->get<RemoteBatchInfo>();
  EXPECT_EQ(manifest(batchId).status, "submitted");
  // Three pages times two models gives six requests.
  EXPECT_EQ(remote.requestCount, 6);
  EXPECT_EQ(remote.versionModels, std::vector<std::string>{"model-b"});
  // Each submitted job logs its own line with its request count and model, and one success line
  // follows for the whole batch.
  EXPECT_TRUE(window.logged("info: Sent 2 requests to " + providerName(service) + " (model-a)."));
  EXPECT_TRUE(window.logged("success: Sent 3 pages to " + providerName(service) +
                            ". Results usually arrive within an hour (24 hours at most) and are saved here "
                            "automatically while Quillmark is open."));

  // While all four jobs are running, the batch is reported as one waiting entry whose total counts
  // all six requests.
  PollReport first = poll();
  ASSERT_EQ(first.waiting.size(), 1u);
  EXPECT_EQ(first.waiting[0].state, "running");
  EXPECT_EQ(first.waiting[0].total, 6);
  // Ending only job 0 lets its two pages be saved while the batch keeps waiting on the other jobs.
  server.endJob(0);
  const PollReport second = poll();
  ASSERT_EQ(second.waiting.size(), 1u);
  EXPECT_EQ(pagesSaved(batchId), 2u);
  // Once every job has ended, the third poll imports the rest and reports the batch as finished.
  server.endAllJobs();
  const PollReport third = poll();
  EXPECT_TRUE(third.waiting.empty());
  EXPECT_EQ(third.finished, std::vector<std::string>{batchId});

  const storage::BatchManifest done = manifest(batchId);
  EXPECT_EQ(done.status, "completed");
  // completed counts pages rather than requests, so it is 3 even though six results came back.
  EXPECT_EQ(done.stats.completed, 3);
  // Six requests of 1000 input and 500 output tokens at $1 and $10 per million, at half price.
  EXPECT_NEAR(done.stats.totalCost.value_or(0), 6 * 0.003, 1e-9);
  // The second model's result for page 2 is saved under versions, named after the page's file id
  // and its request id.
  EXPECT_TRUE(std::filesystem::exists(batchFolder(batchId) / "versions" / "doc-2_batch-p2_v1.json"));
  // The remote staging folder is removed once the batch is finalized.
  EXPECT_FALSE(std::filesystem::exists(batchFolder(batchId) / "remote"));
  const auto record = platform::readJsonFile(batchFolder(batchId) / "transcriptions" / "doc-3.json").value();
  EXPECT_EQ(record["transcription"], "Text of p3");
  EXPECT_EQ(record["model"], "model-a");
  // Finalizing the batch deletes every one of its jobs at the provider.
  for (const auto& job : server.jobs()) EXPECT_TRUE(job.deleted) << job.id;
  ASSERT_EQ(third.logs.size(), 1u);
  EXPECT_EQ(third.logs[0].message, "\"" + done.name + "\" is back from " + providerName(service) + ".");
}

// A failed results download leaves the batch submitted with no pages saved and its error shown in
// the waiting entry; the next poll downloads again and completes the batch.
TEST_P(BatchJobs, AResultsDownloadThatFailsWithA500IsFetchedAgainOnTheNextCheck) {
  const std::string batchId = send(GetParam(), 2, {"model-a"});
  server.endAllJobs();
  // Only one download is made to fail, so the download on the second poll succeeds.
  server.failResultDownloads(1);
  const PollReport failed = poll();
  ASSERT_EQ(failed.waiting.size(), 1u);
  EXPECT_NE(failed.waiting[0].error.value_or("").find("results: Internal"), std::string::npos)
      << failed.waiting[0].error.value_or("(none)");
  EXPECT_EQ(pagesSaved(batchId), 0u);
  EXPECT_EQ(manifest(batchId).status, "submitted");
  const PollReport retried = poll();
  EXPECT_EQ(retried.finished, std::vector<std::string>{batchId});
  EXPECT_EQ(manifest(batchId).status, "completed");
  EXPECT_EQ(pagesSaved(batchId), 2u);
}

// One way a job can end without results, run against one provider.
struct EndingCase {
  const char* name;
  BatchService service;
  bool stopByUser;  // else the provider lets the job expire
};

class JobEndings : public ::testing::TestWithParam<EndingCase>, public JobsFixture {};

// A user stop and an expiry at the provider both end the job with no results. The next poll then
// finishes the batch as error with every page failed and a single warning that points to Resume.
TEST_P(JobEndings, AJobThatEndsWithoutResultsFinishesWithItsPagesFailed) {
  const EndingCase& ending = GetParam();
  const std::string batchId = send(ending.service, 2, {"model-a"});
  if (ending.stopByUser) {
    // Builds this provider's job service from the fixture's factory with the test key.
    const auto service = services()(ending.service, kApiKey);
    // The two pages share one job, so one job is stopped. The stop only reaches the provider: the
    // manifest stays submitted until a poll sees the ended job.
    EXPECT_EQ(stopBatchJobs(workingFolder(), batchId, *service).stopped, 1);
    EXPECT_EQ(manifest(batchId).status, "submitted");
  } else {
    // Marks job 0 expired on the fake server, as the provider would.
    server.setJobState(0, "expired");
  }
  const PollReport report = poll();
  EXPECT_EQ(report.finished, std::vector<std::string>{batchId});
  const storage::BatchManifest done = manifest(batchId);
  EXPECT_EQ(done.status, "error");
  EXPECT_EQ(done.stats.failed, 2);
  for (const auto& file : done.files) EXPECT_EQ(file.status, "error");
  ASSERT_EQ(report.logs.size(), 1u);
  EXPECT_EQ(report.logs[0].level, "warning");
  EXPECT_EQ(report.logs[0].message, "\"" + done.name + "\" is back from " + providerName(ending.service) +
                                        ", 2 failed (use Resume to retry them now).");
}

INSTANTIATE_TEST_SUITE_P(Endings, JobEndings,
                         ::testing::Values(EndingCase{"AnthropicExpired", BatchService::Anthropic, false},
                                           EndingCase{"GoogleExpired", BatchService::Google, false},
                                           EndingCase{"AnthropicStopped", BatchService::Anthropic, true},
                                           EndingCase{"GoogleStopped", BatchService::Google, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two polls run at once on a batch whose jobs have all ended; only one of them may import it.
TEST_P(BatchJobs, TwoPollersAtOnceImportNothingTwice) {
  // Three pages with two requests per job give one model two jobs.
  const std::string batchId = send(GetParam(), 3, {"model-a"}, {2, JobLimits::kMaxCharacters});
  server.endAllJobs();
  PollReport reports[2];
  std::thread other([&] { reports[1] = poll(); });
  reports[0] = poll();
  other.join();
  // Each job's results are downloaded once in total, not once per poller.
  EXPECT_EQ(server.resultDownloads(), 2);  // one per job
  // Exactly one of the two reports claims the batch and logs its return.
  EXPECT_EQ(reports[0].finished.size() + reports[1].finished.size(), 1u);
  EXPECT_EQ(reports[0].logs.size() + reports[1].logs.size(), 1u);
  EXPECT_EQ(manifest(batchId).status, "completed");
}

// The run lock in the batch folder is what a send, a resume, a deletion and every other poller
// hold; a copy of a batch folder carries another batch's manifest and must never be imported.
TEST(BatchJobsLocks, ABatchHeldElsewhereWaitsAndACopiedFolderIsLeftAlone) {
  JobsFixture fixture;
  const std::string batchId = fixture.send(BatchService::Anthropic, 2, {"model-a"});
  fixture.server.endAllJobs();
  // The copy is made after the jobs have ended, so it would look ready to import too.
  std::filesystem::copy(fixture.batchFolder(batchId), fixture.batchFolder("batch-2000-01-01-000000-copy01"),
                        std::filesystem::copy_options::recursive);
  {
    // Held only inside this block and released at its closing brace, so only the first poll finds
    // the batch busy.
    const auto held = processing::RunLock::tryAcquire(fixture.workingFolder(), batchId);
    ASSERT_TRUE(held.has_value());
    const PollReport waiting = fixture.poll();
    // A held batch is reported as busy, and none of its results are downloaded.
    EXPECT_EQ(waiting.busy, std::vector<std::string>{batchId});
    EXPECT_TRUE(waiting.finished.empty());
    EXPECT_EQ(fixture.server.resultDownloads(), 0);
  }
  // Once the lock is released, the original batch is imported with a single download.
  const PollReport done = fixture.poll();
  EXPECT_EQ(done.finished, std::vector<std::string>{batchId});
  EXPECT_EQ(fixture.server.resultDownloads(), 1);
  // The copy's manifest is left submitted, so the copy was never imported.
  EXPECT_EQ(platform::readJsonFile(fixture.batchFolder("batch-2000-01-01-000000-copy01") / "manifest.json")
                .value()["status"],
            "submitted");
}

// Runs every BatchJobs test once for each provider.
INSTANTIATE_TEST_SUITE_P(Providers, BatchJobs, ::testing::Values(BatchService::Anthropic, BatchService::Google),
                         serviceName);

// The fake server hands back a results address on localhost at the same port, so the host differs
// from the API host the key was sent to; the download is refused and the batch ends as error.
TEST(BatchJobsAnthropic, AResultsAddressOnAnotherHostNeverGetsTheKey) {
  JobsFixture fixture;
  const std::string batchId = fixture.send(BatchService::Anthropic, 1, {"model-a"});
  // The port is the text after the last colon of baseUrl.
  fixture.server.setResultsUrlBase("http://localhost:" + fixture.server.baseUrl().substr(fixture.server.baseUrl().rfind(':') + 1));
  fixture.server.endAllJobs();
  const PollReport report = fixture.poll();
  EXPECT_EQ(report.finished, std::vector<std::string>{batchId});
  // No results GET ever reached the server, so the key never left.
  EXPECT_TRUE(requestsTo(fixture.server, "GET", "/results").empty());
  // The refusal is kept as an error in the job's extra fields on the remote record.
  const RemoteJob job = fixture.manifest(batchId).remote->get<RemoteBatchInfo>().jobs.at(0);
  EXPECT_EQ(job.extra.value("error", ""),
            "Could not download the Anthropic results: the results address is not on the Anthropic API host");
  EXPECT_EQ(fixture.manifest(batchId).status, "error");
}

// Two sends that must stop before any request is made: a provider without batch processing, then a
// batch provider with an empty queue.
TEST(BatchJobsSend, AProviderWithoutBatchesOrAnEmptyQueueSendsNothing) {
  JobsFixture fixture;
  processing::LiveRunRequest request;
  request.workingFolder = fixture.workingFolder();
  request.provider.id = "openai";
  processing::RunSession session(fixture.window.listener());
  // The queue is empty in both calls and default limits are used; the first call is refused for
  // its provider and the second for having no files.
  sendTranscriptionBatch(session, request, {fixture.services(), {}, {}});
  request.provider.id = "google";
  sendTranscriptionBatch(session, request, {fixture.services(), {}, {}});
  EXPECT_EQ(fixture.window.logs(), (std::vector<std::string>{
                                       "error: openai does not offer batch processing. Choose Now instead.",
                                       "error: No files to process."}));
  // Neither refusal reached the server.
  EXPECT_TRUE(fixture.server.requests().empty());
}

}  // namespace
}  // namespace quillmark::jobs::test
