// Resuming a saved batch from its source folder: only what is missing is sent, a PDF saved
// without a page count learns it, the cost adds up, and a batch another run holds is left alone.

#include "core/processing/resume_matching.hpp"
#include "core/processing/run_lock.hpp"
#include "core/processing/run_session.hpp"
#include "core/storage/batch_store.hpp"
#include "core/storage/page_store.hpp"
#include "tests/core/processing/run_fixture.hpp"
#include "tests/support/steady_provider.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace quillmark::processing::test {
namespace {

using Json = nlohmann::ordered_json;
// The batch's folder name under work/batches, and the id every test here resumes.
constexpr const char* kBatchId = "batch-2026-01-01-100000-resume";

class Resume : public ::testing::Test {
protected:
  void SetUp() override {
    for (const char* name : {"work/batches", "src/sub", "tmp"}) std::filesystem::create_directories(folder_ / name);
    // Set once provider_ already exists, so its base URL is known; runs then send to the loopback
    // server instead of the real endpoint.
    endpoint_.emplace("QUILLMARK_ENDPOINT_OPENAI", provider_.baseUrl());
    // Run locks and the app database live in the data folder: a test of its own, so that tests
    // running side by side on the same batch id do not hold each other's locks.
    dataHome_.emplace("XDG_DATA_HOME", (folder_ / "data").string());
  }

  // A batch left behind by a run that stopped: "done" finished (its record is there though the
  // manifest still says pending), "scan" has page 1 of a count never learned, "todo" has nothing.
  void writeStoppedBatch() {
    // done.jpg sits at the top level of src.
    writeJpeg(folder_ / "src" / "done.jpg");
    writeJpeg(folder_ / "src" / "sub" / "todo.jpg");
    // Three pages, while the manifest gives scan.pdf no pageCount, so the resumed run has to learn
    // it.
    writePdf(folder_ / "src" / "scan.pdf", 3);
    const Json files = Json::array({
        {{"id", "done"}, {"originalName", "done.jpg"}, {"type", "image"}, {"status", "pending"}},
        {{"id", "scan"}, {"originalName", "scan.pdf"}, {"type", "pdf"}, {"status", "pending"}},
        {{"id", "todo"}, {"originalName", "todo.jpg"}, {"type", "image"}, {"status", "error"},
         {"error", "Failed: timeout"}}});
    // The earlier cost of 0.5 is what the resumed run adds to; total 3 and failed 1 count
    // documents.
    const Json manifest = {{"id", kBatchId},          {"name", "Stopped"},         {"createdAt", "2026-01-01T10:00:00.000Z"},
                           {"updatedAt", "2026-01-01T10:00:00.000Z"}, {"status", "pending"},
                           {"provider", "openai"},   {"threadCount", 2},          {"files", files},
                           {"stats", {{"total", 3}, {"completed", 0}, {"failed", 1}, {"totalCost", 0.5}}}};
    const auto batch = folder_ / "work" / "batches" / kBatchId;
    std::filesystem::create_directories(batch / "transcriptions");
    platform::writeJsonFile(batch / "manifest.json", manifest);
    // Records for "done" and page 1 of "scan", with a text the tests check survives untouched.
    for (const char* page : {"done", "scan-page-1"}) {
      storage::TranscriptionRecord record;
      record.fileId = page;
      record.fileName = page;
      record.transcription = "saved before";
      storage::writeTranscription(batch, page, record);
    }
  }

  // What a kill mid-save leaves beside a record.
  std::filesystem::path plantHalfWrittenRecord() {
    // A dot-prefixed name with the record's name, a random suffix and .tmp: a save that never
    // reached its final name.
    const auto file = folder_ / "work" / "batches" / kBatchId / "transcriptions" /
                      ".scan-page-2.json.0f8e2c1a-3b4d-4e5f-8a9b-0c1d2e3f4a5b.tmp";
    // The JSON is cut off mid-key, as a save stopped midway leaves it.
    std::ofstream(file) << "{\"fileId\": \"scan-page-2\", \"transcr";
    return file;
  }

  // Each call builds a fresh request against this test's work and src folders, the loopback
  // provider and fixed prices.
  ResumeRequest request() {
    ResumeRequest resume;
    resume.workingFolder = folder_ / "work";
    resume.batchId = kBatchId;
    resume.sourceFolder = folder_ / "src";
    resume.provider = openAiProvider();
    resume.services = testServices(prices_, folder_ / "tmp");
    return resume;
  }

  // Each test's folder, provider server and window are built fresh by the fixture.
  testing::TempFolder folder_;
  testing::SteadyProviderServer provider_;
  std::optional<testing::ScopedEnvironment> endpoint_;
  std::optional<testing::ScopedEnvironment> dataHome_;
  FixedPrices prices_;
  Window window_;
};

TEST_F(Resume, SendsOnlyMissingPagesLearnsThePageCountAndAddsToTheEarlierCost) {
  writeStoppedBatch();
  plantHalfWrittenRecord();
  RunSession session(window_.listener());
  EXPECT_TRUE(session.resumeBatch(request()).get());
  session.wait();

  EXPECT_EQ(provider_.requestCount(), 3) << "todo.jpg and pages 2 and 3 of scan.pdf";
  const auto batch = folder_ / "work" / "batches" / kBatchId;
  EXPECT_EQ(filesIn(batch / "transcriptions").size(), 5u) << "the half-written record is gone";
  EXPECT_EQ(storage::readTranscription(batch, "done")->transcription, "saved before");
  // The manifest counts documents: all three complete, with scan.pdf's page count now stored.
  const storage::BatchManifest saved = *storage::readManifest(folder_ / "work", kBatchId);
  EXPECT_EQ(saved.status, "completed");
  EXPECT_EQ(saved.files[1].pageCount, 3);
  EXPECT_EQ(saved.stats.completed, 3);
  // Each of the three requests costs $0.002 under FixedPrices, so 0.5 + 0.006 = 0.506.
  EXPECT_NEAR(saved.stats.totalCost.value_or(0), 0.5 + 3 * 0.002, 1e-9);

  const Json stats = window_.field("processingStats");
  // Unlike the manifest, the window's stats count pages.
  EXPECT_EQ(stats["total"], 5) << "2 saved + 2 to do, grown by the 2 pages the count revealed less the 1 counted";
  EXPECT_EQ(stats["completed"], 5);
  EXPECT_EQ(stats["failed"], 0);
  EXPECT_TRUE(window_.logged("info: Matched 2/2 files"));
  EXPECT_TRUE(window_.logged("info: Loaded 2 completed transcriptions"));
  EXPECT_TRUE(window_.logged("info: Resuming batch with 2 pending files"));
  EXPECT_TRUE(window_.logged("success: Completed processing 3 items (0 failed)"));
  // The run ends by switching the window to the results view.
  EXPECT_EQ(window_.views().back(), "results");
}

// A truncated scan-page-1.json is kept as scan-page-1.corrupt.json and the page is sent again, so
// all three pages of scan.pdf go out.
TEST_F(Resume, KeepsAnUnreadablePageRecordBesideTheFreshOneAndSaysSo) {
  writeStoppedBatch();
  const auto transcriptions = folder_ / "work" / "batches" / kBatchId / "transcriptions";
  const std::string damaged = "{\"fileId\": \"scan-page-1\", \"transcription\": \"corrected by hand, then cut";
  std::ofstream(transcriptions / "scan-page-1.json") << damaged;
  RunSession session(window_.listener());
  EXPECT_TRUE(session.resumeBatch(request()).get());
  session.wait();

  EXPECT_EQ(provider_.requestCount(), 4) << "todo.jpg and all three pages of scan.pdf";
  std::ifstream kept(transcriptions / "scan-page-1.corrupt.json");
  // The kept file holds the damaged bytes unchanged.
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), damaged);
  EXPECT_TRUE(storage::readTranscription(folder_ / "work" / "batches" / kBatchId, "scan-page-1"));
  const auto logs = window_.logs();
  EXPECT_NE(std::find_if(logs.begin(), logs.end(),
                         [](const std::string& line) {
                           // Only the start and end are fixed; the read error between the
                           // parentheses is whatever the parser reported.
                           return line.starts_with("warning: Page record scan-page-1.json could not be read (") &&
                                  line.ends_with("); kept it as scan-page-1.corrupt.json");
                         }),
            logs.end());
  EXPECT_EQ(storage::readManifest(folder_ / "work", kBatchId)->status, "completed");
}

// While another holder has the lock, resume answers false, sends nothing and leaves the
// half-written record; a batch id with no folder also answers false.
TEST_F(Resume, AnswersFalseForABatchAnotherRunHoldsOrThatIsMissing) {
  writeStoppedBatch();
  const auto halfWritten = plantHalfWrittenRecord();
  {
    // The lock is released at the closing brace, so the missing-batch check below runs with no
    // lock held.
    const auto held = RunLock::tryAcquire(folder_ / "work", kBatchId);
    ASSERT_TRUE(held);
    RunSession session(window_.listener());
    EXPECT_FALSE(session.resumeBatch(request()).get());
    session.wait();
  }
  EXPECT_TRUE(window_.logged("error: Batch " + std::string(kBatchId) +
                             " is already being processed in another window or process"));
  EXPECT_EQ(provider_.requestCount(), 0);
  // Temporary files are cleared only by a run that holds the batch.
  EXPECT_TRUE(std::filesystem::exists(halfWritten)) << "another run's save may still be under way";

  ResumeRequest missing = request();
  // No folder exists for this id under work/batches.
  missing.batchId = "batch-2026-01-01-100000-absent";
  RunSession session(window_.listener());
  EXPECT_FALSE(session.resumeBatch(missing).get());
  session.wait();
  EXPECT_TRUE(window_.logged("error: Batch batch-2026-01-01-100000-absent not found"));
}

TEST_F(Resume, CancellingATaskLeftFromAnEarlierSessionFinalizesItOnDisk) {
  writeStoppedBatch();
  RunSession session(window_.listener());
  ASSERT_TRUE(session.cancelRestoredTask(folder_ / "work", kBatchId, "Stopped"));
  const storage::BatchManifest saved = *storage::readManifest(folder_ / "work", kBatchId);
  EXPECT_EQ(saved.status, "error");
  EXPECT_EQ(saved.files[0].status, "completed") << "its page is on disk";
  EXPECT_EQ(saved.files[1].status, "error") << "a PDF whose count was never learned";
  EXPECT_EQ(saved.files[2].error, "Failed: timeout");
  EXPECT_TRUE(window_.logged("info: Processing cancelled: Stopped"));
  // The window is told there is no active task and no cancel under way.
  EXPECT_TRUE(window_.field("activeTask").is_null());
  EXPECT_EQ(window_.field("cancelProcessing"), false);
  EXPECT_EQ(provider_.requestCount(), 0);
}

// Sources are listed by path relative to src; expected is the relative path that should match, or
// none.
struct MatchCase {
  const char* name;
  std::vector<std::string> relativePaths;
  std::string originalName;
  std::optional<std::string> expected;
};

class ScannedFileMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(ScannedFileMatch, PathFirstThenAUniqueName) {
  // Each scanned file is given an absolute path under /src, its file name and its relative path.
  std::vector<images::ScannedFile> scanned;
  for (const std::string& path : GetParam().relativePaths) {
    scanned.push_back({"/src/" + path, std::filesystem::path(path).filename().string(), path, 0, 0});
  }
  // Compared by relative path, or as nullopt when nothing matches.
  const auto match = matchScannedFile(GetParam().originalName, scanned);
  EXPECT_EQ(match ? std::optional(match->relativePath) : std::nullopt, GetParam().expected);
}

// A top-level path equal to the name wins; otherwise a name found once in any subfolder matches;
// two subfolders sharing the name, or no file, give no match.
INSTANTIATE_TEST_SUITE_P(
    Resume, ScannedFileMatch,
    ::testing::Values(MatchCase{"TopLevel", {"a.jpg", "b.jpg"}, "a.jpg", "a.jpg"},
                      MatchCase{"OnlyOneInASubfolder", {"x/a.jpg", "b.jpg"}, "a.jpg", "x/a.jpg"},
                      MatchCase{"PathWinsOverSameNames", {"x/a.jpg", "a.jpg"}, "a.jpg", "a.jpg"},
                      MatchCase{"TwoSubfoldersShareTheName", {"x/a.jpg", "y/a.jpg"}, "a.jpg", std::nullopt},
                      MatchCase{"Missing", {"b.jpg"}, "a.jpg", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillmark::processing::test
