// Batch clean-up of library folders against loopback fakes: a live run stopped by its budget
// part way through a folder and picked up again, and batches sent through both providers'
// batch APIs: a page whose parts travel in two jobs, a job that expires, a send that stops
// half way, and a clean-up edited by hand before its late result arrives.

#include "core/cleanup/batch_collect.hpp"
#include "core/cleanup/batch_estimate.hpp"
#include "core/cleanup/batch_live_run.hpp"
#include "core/cleanup/batch_record_file.hpp"
#include "core/cleanup/batch_results.hpp"
#include "core/cleanup/batch_scope.hpp"
#include "core/cleanup/batch_sending.hpp"
#include "core/cleanup/cleanup_store.hpp"
#include "core/cleanup/library_cleanups.hpp"
#include "core/library/add_library.hpp"
#include "core/library/doc_hash.hpp"
#include "core/library/search_index.hpp"
#include "core/storage/iso_time.hpp"
#include "tests/core/processing/run_fixture.hpp"
#include "tests/support/fake_batch_server.hpp"
#include "tests/support/fake_providers.hpp"
#include "tests/support/newspaper_page.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/text_pdf.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace quillmark::cleanup {
namespace {

namespace fs = std::filesystem;
using jobs::BatchService;

// Every reply reports 1000 prompt and 1000 completion tokens, which makes the cost of each page
// fixed.
constexpr const char* kKey = "key-test";
const nlohmann::json kUsage = {{"prompt_tokens", 1000}, {"completion_tokens", 1000}};

// A page of a register: one line of invisible text over a scan.
std::string registerPdf(int pages) {
  // Each page is 200 × 260 with an image across the whole page and the line "Entry n of the
  // register" drawn over it.
  std::vector<testing::TextPdfPage> drawn;
  for (int n = 1; n <= pages; ++n) {
    drawn.push_back({.width = 200, .height = 260,
                     .content = testing::drawImage(0, 0, 200, 260) +
                                testing::drawText(20, 200, "Entry " + std::to_string(n) + " of the register", true)});
  }
  return testing::textPdf(drawn);
}

// Four columns of small type: a page of more than 35,000 characters, sent in parts.
std::string broadsheetPdf() {
  // A 1000 × 1400 page with four body-text columns, each 220 wide and 1300 tall.
  testing::NewspaperPage page(1000, 1400);
  for (const double left : {40.0, 270.0, 500.0, 730.0}) page.bodyText({left, 50, 220, 1300}, 5, 6);
  return page.pdf({.pixelsPerPoint = 0});
}

// Each test gets a work folder, a library root named "Papers" and a database. The root is added as
// a library, and the destructor drops that library's clean-up listing.
class BatchCleanup : public ::testing::Test {
protected:
  BatchCleanup() : work(temp / "work"), root(temp / "Papers") {
    fs::create_directories(work);
    fs::create_directories(root);
    database = platform::AppDatabase::Open(temp / "app.db");
    library = library::addLibrary(context(), root).library;
  }
  ~BatchCleanup() override { dropCleanupListing(library.id); }

  library::LibraryContext context() {
    // Log entries are kept as "level: message" strings, the form logged compares against.
    return {work, *database, [this](const processing::LogEntry& entry) { logs.push_back(entry.level + ": " + entry.message); }};
  }
  void write(const std::string& relativePath, const std::string& bytes) {
    fs::create_directories((root / relativePath).parent_path());
    std::ofstream(root / relativePath, std::ios::binary) << bytes;
  }
  // Gathers the scope for the given folders, keeps its label for log and record checks, and plans
  // the clean-up of its files.
  PlanSummary plan(std::vector<std::string> folders) {
    const CleanupScope scope = gatherScope(root, library.name, {std::move(folders), {}});
    label = scope.label;
    return planCleanup(context(), library, root, scope.files, true);
  }
  engine::CleanupPageRequest provider(const std::string& id, const std::string& model) {
    engine::CleanupPageRequest request;
    request.providerName = id;
    request.apiKey = kKey;
    request.primaryModel.model = model;
    request.primaryModel.maxTokens = 8000;
    // Costs come from the fixture's FixedPrices, so spent amounts are exact numbers.
    request.services.prices = &prices;
    return request;
  }
  bool logged(const std::string& line) const { return std::find(logs.begin(), logs.end(), line) != logs.end(); }

  testing::TempFolder temp;
  fs::path work;
  fs::path root;
  std::unique_ptr<platform::AppDatabase> database;
  library::LibraryFolder library;
  processing::test::FixedPrices prices;
  std::vector<std::string> logs;
  std::string label;
};

TEST_F(BatchCleanup, ALiveRunStopsAtItsBudgetMidFolderAndTheNextRunGoesOnFromThere) {
  testing::FakeProviderServer fake;
  testing::ScopedEnvironment endpoint("QUILLMARK_ENDPOINT_OPENAI", fake.baseUrl());
  for (int n = 1; n <= 5; ++n) write("A/entry-" + std::to_string(n) + ".pdf", registerPdf(1));
  write("B/other.pdf", registerPdf(2));
  // Five scripted replies, one for each page in folder A. Folder B is never in scope.
  fake.script(std::vector<testing::ScriptedReply>(5, testing::chatCompletionReply("Entry of the register", "stop", kUsage)));
  const double perPage = (1000 * 1 + 1000 * 10) / 1e6;  // FixedPrices: $1 in, $10 out per million

  PlanSummary first = plan({"A"});
  EXPECT_EQ(label, library.name + " \u203a A (5 PDFs)");
  ASSERT_EQ(first.pagesTotal, 5);
  // Budget 2.5 × 0.011 = 0.0275. After two pages 0.022 is spent. The third brings it to 0.033,
  // past the cap, and the run stops with 3 cleaned. The log rounds the cap to $0.03 and shows the
  // amount spent to four places.
  LiveRunRequest request{library, root, label, 2.5 * perPage, provider("openai", "gpt-5.4")};
  std::vector<long long> attempted;
  const LiveRunState stopped = runLiveCleanup(
      context(), request, first, {[&](const LiveRunProgress& p) { attempted.push_back(p.pagesProcessed); }, context().log}, {});

  EXPECT_EQ(stopped.status, LiveRunStatus::BudgetReached);
  EXPECT_EQ(stopped.progress.pagesCleaned, 3);
  EXPECT_NEAR(stopped.progress.accumulatedCostUsd, 3 * perPage, 1e-12);
  EXPECT_EQ(attempted.back(), 3);
  EXPECT_TRUE(logged("info: Reached $0.03 cap on " + label + ". 3 pages cleaned \u00b7 $0.0330 spent.")) << ::testing::PrintToString(logs);

  // Planning again skips the three saved pages. The second run cleans the last two and reports
  // those three as skipped.
  const PlanSummary rest = plan({"A"});
  EXPECT_EQ(rest.pagesTotal, 2);  // the three cleaned pages are skipped
  request.budgetUsd = 1;
  const LiveRunState done = runLiveCleanup(context(), request, rest, {nullptr, context().log}, {});
  EXPECT_EQ(done.status, LiveRunStatus::Done);
  EXPECT_EQ(done.progress.pagesCleaned, 2);
  EXPECT_EQ(done.progress.pagesSkipped, 3);
  EXPECT_EQ(plan({"A"}).pagesTotal, 0);
}

TEST_F(BatchCleanup, PlanningCountsTheTextPagesOfAChangedFileInTheIndexAsABuildWould) {
  write("A/grown.pdf", registerPdf(3));
  write("A/unindexed.pdf", registerPdf(2));
  // Built when the file had one page.
  const std::string grown = library::docHashOf("A/grown.pdf");
  // The index lists grown.pdf as it was with one page, and unindexed.pdf not at all.
  library::writeIndexFile(root, {{grown, {grown, "grown.pdf", "A/grown.pdf", 10, 1, 1}}});

  // 3 + 2 = 5: the changed file is counted at its current three pages.
  EXPECT_EQ(plan({"A"}).pagesTotal, 5);

  const auto entries = library::readIndexFile(root).value();
  ASSERT_EQ(entries.size(), 1u);  // a file the index never listed is left to the next build
  // Planning also rewrites that index entry with the new page count and file size, both on disk
  // and in the shared cache.
  EXPECT_EQ(entries.at(grown).textPages, 3);
  EXPECT_EQ(entries.at(grown).size, static_cast<std::int64_t>(fs::file_size(root / "A/grown.pdf")));
  EXPECT_EQ(library::IndexCache::shared().get(library.id, root)->find(grown)->textPages, 3);
}

// Runs each batch test once per service. Both services' endpoints point at the same fake batch
// server, which must be declared before the environment members because their initialisers read
// its base URL.
class BatchJobs : public BatchCleanup, public ::testing::WithParamInterface<BatchService> {
protected:
  BatchJobs()
      : anthropic("QUILLMARK_ENDPOINT_ANTHROPIC", server.baseUrl()),
        google("QUILLMARK_ENDPOINT_GOOGLE", server.baseUrl()) {}

  std::string providerId() const { return jobs::providerIdOf(GetParam()); }
  jobs::JobServiceFactory services() {
    engine::ClientServices client = engine::defaultClientServices();
    client.prices = &prices;
    return jobs::defaultJobServices(client);
  }
  std::optional<RemoteCleanupRecord> send(const std::vector<std::string>& folders, std::size_t jobSize,
                                          std::stop_token stop = {}) {
    const PlanSummary planned = plan(folders);
    const auto service = services()(GetParam(), kKey);
    // jobSize caps the requests in each job: with 5, the first job carries c1 to c5.
    SendRequest request{library, root, label, provider(providerId(), "model-a"), 0.5, {jobSize, jobs::JobLimits::kMaxCharacters}};
    return sendCleanupBatch(context(), request, planned, *service, {nullptr, nullptr, context().log}, stop);
  }
  CollectReport collect() {
    // The key lookup gives the same test key for every service.
    return collectCleanupJobs(context(), [](BatchService) { return std::optional<std::string>(kKey); }, services());
  }
  RemoteCleanupRecord only() {
    // Each of these tests sends one batch, so exactly one record is expected.
    const auto records = loadRemoteCleanups(work);
    EXPECT_EQ(records.size(), 1u);
    return records.at(0);
  }
  std::optional<CleanupRecord> stored(const std::string& relativePath, int page) {
    return loadPageCleanup(LibraryCleanups(context(), library.id).places(), library::docHashOf(relativePath), page);
  }

  testing::FakeBatchServer server;
  testing::ScopedEnvironment anthropic;
  testing::ScopedEnvironment google;
};

TEST_P(BatchJobs, APageSentInPartsOverTwoJobsIsSavedOnceAllItsPartsAreBack) {
  write("News/broadsheet.pdf", broadsheetPdf());
  // The broadsheet page is too long for one request, so it is sent in parts. With five requests
  // per job, more than five parts need two jobs.
  const auto sent = send({"News"}, 5);
  ASSERT_TRUE(sent.has_value()) << ::testing::PrintToString(logs);
  const auto parts = static_cast<int>(sent->items.size());
  ASSERT_GT(parts, 5) << "the page is not split into enough parts to need two jobs";
  EXPECT_EQ(sent->items.at(parts).part, parts - 1);
  EXPECT_EQ(sent->items.at(parts).parts, parts);
  ASSERT_EQ(server.jobs().size(), 2u);
  EXPECT_EQ(server.jobs()[0].requestIds, (std::vector<std::string>{"c1", "c2", "c3", "c4", "c5"}));
  EXPECT_FALSE(sent->uploading);

  // Once only the first job has ended, the record holds one partly returned page and the page is
  // not saved yet.
  server.endJob(0);
  CollectReport report = collect();
  EXPECT_TRUE(report.foundWaiting);
  RemoteCleanupRecord waiting = only();
  ASSERT_EQ(waiting.partial.size(), 1u);
  EXPECT_EQ(waiting.cleaned, 0);
  EXPECT_FALSE(stored("News/broadsheet.pdf", 1).has_value());

  // When the second job ends, the parts are joined in order (c1's text before the last part's) and
  // saved as one page. One log line is written and the finished job is deleted from the server.
  server.endJob(1);
  report = collect();
  EXPECT_FALSE(report.foundWaiting);
  const RemoteCleanupRecord back = only();
  EXPECT_EQ(back.cleaned, 1);
  EXPECT_TRUE(back.partial.empty());
  EXPECT_TRUE(back.finished());
  const auto page = stored("News/broadsheet.pdf", 1);
  ASSERT_TRUE(page.has_value());
  EXPECT_LT(page->cleanedText.find("Text of c1"), page->cleanedText.find("Text of c" + std::to_string(parts)));
  EXPECT_EQ(report.logs.size(), 1u);
  EXPECT_TRUE(server.jobs()[1].deleted);
}

TEST_P(BatchJobs, AnExpiredJobFailsItsPagesAndTheRecordFinishes) {
  write("A/one.pdf", registerPdf(1));
  write("A/two.pdf", registerPdf(1));
  // With one request per job, each page goes in its own job. The first job expires and the second
  // ends normally.
  ASSERT_TRUE(send({"A"}, 1).has_value());
  server.setJobState(0, "expired");
  server.endJob(1);

  const CollectReport report = collect();
  const RemoteCleanupRecord record = only();
  EXPECT_TRUE(record.finished());
  EXPECT_EQ(record.cleaned, 1);
  EXPECT_EQ(record.failed, 1);
  EXPECT_FALSE(report.foundWaiting);
  // The expired job's page counts as failed and is reported as a single warning, and the record
  // still finishes.
  ASSERT_EQ(report.logs.size(), 1u);
  EXPECT_EQ(report.logs[0].level, "warning");
}

TEST_P(BatchJobs, ACleanupEditedAfterSendingIsKeptWhenTheLateResultArrives) {
  write("A/one.pdf", registerPdf(2));
  const auto sent = send({"A"}, 100);
  ASSERT_TRUE(sent.has_value());
  CleanupRecord edit;
  edit.docHash = library::docHashOf("A/one.pdf");
  edit.pageNumber = 2;
  edit.cleanedText = "Corrected by hand";
  edit.model = "gpt-5.4";
  edit.provider = "openai";
  // Stamped one second ahead so the hand edit is newer than the result collected below.
  edit.createdAt = storage::formatIsoTime(storage::Clock::now() + std::chrono::seconds(1));
  LibraryCleanups cleanups(context(), library.id);
  ASSERT_TRUE(saveCleanup(cleanups, cleanups.places(), library.id, edit, {}));

  server.endAllJobs();
  collect();
  // Page 2 keeps the hand edit and is counted under keptNewer, while page 1 takes the batch
  // result.
  EXPECT_EQ(stored("A/one.pdf", 2)->cleanedText, "Corrected by hand");
  EXPECT_NE(stored("A/one.pdf", 1)->cleanedText.find("Text of c1"), std::string::npos);
  EXPECT_EQ(only().cleaned, 1);
  EXPECT_EQ(only().keptNewer, 1);
}

TEST_P(BatchJobs, StoppingTheSendKeepsCollectingWhatWasSent) {
  for (int n = 1; n <= 3; ++n) write("A/doc-" + std::to_string(n) + ".pdf", registerPdf(1));
  std::stop_source stop;
  // The second submission is held open on the server, so Stop arrives while that job is being
  // sent.
  server.stallSubmission(1);
  std::optional<RemoteCleanupRecord> sent;
  std::jthread sender([&] { sent = send({"A"}, 1, stop.get_token()); });
  // Waits up to 3000 × 10 ms, 30 seconds, for the second submission to start.
  for (int wait = 0; wait < 3000 && server.submissionsStarted() < 2; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  stop.request_stop();
  // The stalled submission is released after Stop is requested, and joining before reading sent
  // keeps the thread's write visible.
  server.release();
  sender.join();
  ASSERT_TRUE(sent.has_value());
  EXPECT_TRUE(sent->stopped);
  // Two of the three one-page jobs were sent, so two pages are cleaned once the jobs end.
  EXPECT_EQ(sent->jobs.size(), 2u);  // the job on its way when Stop came is kept
  EXPECT_TRUE(logged("info: Stopped sending " + label + ". Pages already sent will still be saved."))
      << ::testing::PrintToString(logs);

  server.endAllJobs();
  collect();
  const RemoteCleanupRecord record = only();
  EXPECT_TRUE(record.finished());
  EXPECT_EQ(record.cleaned, 2);
}

INSTANTIATE_TEST_SUITE_P(Providers, BatchJobs, ::testing::Values(BatchService::Anthropic, BatchService::Google),
                         [](const auto& info) { return jobs::displayNameOf(info.param); });

struct VerdictCase {
  const char* name;
  jobs::ResultItem result;
  bool optional;
  // optional marks a part that may come back blank. An empty text is a pass, std::nullopt a
  // failure.
  std::optional<std::string> text;  // nothing: the page or part fails
};

jobs::ResultItem blankReply(const char* finish) {
  return {"c1", std::nullopt, 0.01, finish, "Returned an empty response", false, true};
}

const VerdictCase kVerdictCases[] = {
    {"OptionalPartMayBeBlank", blankReply("end_turn"), true, ""},
    {"WholePageMayNotBeBlank", blankReply("end_turn"), false, std::nullopt},
    {"OptionalPartCutOffAtTheLimitFails", blankReply("max_tokens"), true, std::nullopt},
    {"OptionalPartWhoseRequestFailedFails", {"c1", std::nullopt, std::nullopt, std::nullopt, "errored: overloaded", false, false}, true, std::nullopt},
    {"TextAtTheLimitIsCutOff", {"c1", "Half a page", 0.01, "max_tokens", std::nullopt, false, false}, false, std::nullopt},
    {"FencesAreRemoved", {"c1", "```\nThe page\n```", 0.01, "end_turn", std::nullopt, false, false}, false, "The page"},
};

class ResultVerdicts : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(ResultVerdicts, TellABlankAnswerFromAFailure) {
  // The last field carries the case's optional flag into the item being judged.
  CleanupItem item{"abc", 1, 0, 3, GetParam().optional};
  const ResultVerdict verdict = judgeResult(GetParam().result, item, "claude-a", nullptr);
  EXPECT_EQ(verdict.text, GetParam().text);
  // A verdict has either text or an error, never both.
  EXPECT_EQ(verdict.error.has_value(), !GetParam().text.has_value());
}

INSTANTIATE_TEST_SUITE_P(Results, ResultVerdicts, ::testing::ValuesIn(kVerdictCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct ImageTokenCase {
  const char* name;
  const char* model;
  long long tokens;
};

const ImageTokenCase kImageTokenCases[] = {
    {"ClaudeFourFive", "claude-sonnet-4-5", 1600},
    {"ClaudeFourSeven", "claude-opus-4-7", 4800},
    {"ClaudeFive", "anthropic/claude-haiku-5", 4800},
    {"DateIsNoMinorVersion", "claude-sonnet-4-20250514", 1600},
    {"FableByName", "claude-fable", 4800},
    {"Gemini", "gemini-3.5-flash", 1120},
    {"OtherModel", "gpt-5.4", 1600},
};

class ImageTokens : public ::testing::TestWithParam<ImageTokenCase> {};

TEST_P(ImageTokens, FollowTheModelName) { EXPECT_EQ(imageTokensOf(GetParam().model), GetParam().tokens); }

INSTANTIATE_TEST_SUITE_P(Models, ImageTokens, ::testing::ValuesIn(kImageTokenCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillmark::cleanup
