// My Transcriptions: the search across every batch of a working folder, and which buttons and
// badge each row of the batch list shows.

#include "core/review/batch_rows.hpp"
#include "core/review/batches_search.hpp"
#include "core/util/error.hpp"
#include "tests/core/storage/batch_fixture.hpp"

#include <gtest/gtest.h>

namespace quillmark::review {
namespace {

using storage::test::imageFile;
using storage::test::pdfFile;

// Inherits the working-folder fixture directly, so writeManifest, writePage, batch and root are
// called unqualified.
class BatchesSearch : public ::testing::Test, public storage::test::WorkingFolderFixture {
protected:
  // Writes a completed batch whose pages carry the given text and an empty line layout. Each
  // thumbnail's data ends in its page id, so a test can tell which page's thumbnail a hit brought
  // back.
  void writeBatch(const std::string& id, const std::string& createdAt, const std::vector<std::pair<std::string, std::string>>& pages) {
    storage::Json files = storage::Json::array();
    for (const auto& page : pages) files.push_back(imageFile(page.first, "completed"));
    writeManifest(id, "completed", files, createdAt);
    for (const auto& [pageId, text] : pages) {
      writePage(id, pageId, {{"transcription", text}, {"thumbnail", "data:image/jpeg;base64," + pageId},
                             {"positions", {{"source", "model"}, {"lines", storage::Json::array()}}}});
    }
  }

  // Gives one "batch/file" entry per hit in result order, so a page matched twice appears twice.
  std::vector<std::string> hitPlaces(const TranscriptionSearch& found) const {
    std::vector<std::string> places;
    for (const auto& hit : found.results) places.push_back(hit.batchId + "/" + hit.fileId);
    return places;
  }
};

TEST_F(BatchesSearch, NewestBatchFirstPagesInDisplayOrderAndThumbnailsOfHitsOnly) {
  // Text that looks like a thumbnail's key inside a page is kept: only a key's value is skipped.
  writeBatch("batch-old", "2026-01-01T10:00:00.000Z", {{"a", "the Mill at Ashby, \"thumbnail\": \"mill\\\""}});
  writeBatch("batch-new", "2026-03-01T10:00:00.000Z",
             {{"page10", "a mill and a Mill"}, {"page2", "Miller's mill"}, {"page3", "no match here"}});
  // A folder with no manifest is not a batch and is passed over.
  std::filesystem::create_directories(batch("not-a-batch") / "transcriptions");  // no manifest
  writeManifest("batch-copy", "completed", storage::Json::array(), "2026-04-01T10:00:00.000Z",
                {{"id", "batch-new"}});  // a copied folder: damaged, never searched
  writePage("batch-copy", "x", {{"transcription", "mill"}});

  const TranscriptionSearch found = searchAllBatches(root(), "mill");
  // batch-new comes first by date, and page2 precedes page10 by number, not by text. page10 and
  // page a match twice each, with case ignored, and page3 never matches.
  EXPECT_EQ(hitPlaces(found), (std::vector<std::string>{"batch-new/page2", "batch-new/page10", "batch-new/page10",
                                                         "batch-old/a", "batch-old/a"}));
  EXPECT_FALSE(found.capped);
  EXPECT_EQ(found.results[0].batchName, "Batch batch-new");
  // Each hit carries the thumbnail of its own page.
  EXPECT_EQ(found.results[0].thumbnail, "data:image/jpeg;base64,page2");
  // "Miller's " is 9 characters, so the first whole-word match starts there.
  EXPECT_EQ(found.results[0].matchStart, 9u);  // "Miller's" is not the word
  EXPECT_EQ(found.results[3].context.find("⟦Mill⟧") != std::string::npos, true);
  EXPECT_EQ(found.results[4].thumbnail, "data:image/jpeg;base64,a");
  // "the Mill at Ashby, " plus the quoted key, colon, space and opening quote make 33 characters.
  // This shows that none of the text before the second match was dropped.
  EXPECT_EQ(found.results[4].matchStart, 33u);  // the page's text came through whole
}

TEST_F(BatchesSearch, StopsAtTheLimitWithTheCappedFlagAndATolerantQueryFindsMisreadWords) {
  std::vector<std::pair<std::string, std::string>> pages;
  // Each page holds the exact word and two misread forms, and the tolerant query matches all
  // three. That gives 12 hits per batch and 24 in all.
  for (int n = 1; n <= 4; ++n) pages.push_back({"p" + std::to_string(n), "Smith Srnith Smyth"});
  writeBatch("batch-a", "2026-02-01T10:00:00.000Z", pages);
  writeBatch("batch-b", "2026-01-01T10:00:00.000Z", pages);

  // batch-a is newer and gives its 12 hits first, so the last 2 of the 14 come from batch-b.
  const TranscriptionSearch capped = searchAllBatches(root(), "smith~", 14);
  EXPECT_EQ(capped.results.size(), 14u);
  EXPECT_TRUE(capped.capped);
  EXPECT_EQ(capped.results.back().batchId, "batch-b");
  const TranscriptionSearch all = searchAllBatches(root(), "smith~");
  EXPECT_EQ(all.results.size(), 24u);
  EXPECT_FALSE(all.capped);
}

// A two-character query is refused as Invalid. A valid query over a working folder with no batches
// returns no results rather than throwing.
TEST_F(BatchesSearch, AQueryTooShortOrAnEmptyFolderAnswersPlainly) {
  try {
    searchAllBatches(root(), "ab");
    FAIL() << "a two-character query was searched";
  } catch (const util::Error& error) {
    EXPECT_EQ(error.kind(), util::ErrorKind::Invalid);
  }
  EXPECT_TRUE(searchAllBatches(root(), "anything").results.empty());
}

// One row of the batch list: the status and page counts, the active task if any, and whether a run
// holds the batch. It also holds the action names and badge expected, and name becomes the test's
// name.
struct RowCase {
  const char* name;
  const char* status;
  int fileCount;
  int completedCount;
  int failedCount;
  std::optional<ActiveTask> activeTask;
  bool runHeld;
  std::vector<std::string> actions;
  std::string badge;
};

class RowRules : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowRules, ButtonsAndBadge) {
  const RowCase& row = GetParam();
  storage::BatchSummary batch{.id = "b1", .name = "Batch", .createdAt = "", .status = row.status,
                              .fileCount = row.fileCount, .completedCount = row.completedCount,
                              .failedCount = row.failedCount, .totalCost = std::nullopt, .remote = std::nullopt};
  // A submitted batch also carries a remote record naming its provider, and its badge is worded
  // from that.
  if (batch.status == "submitted") batch.remote = storage::Json{{"provider", "anthropic"}, {"jobs", storage::Json::array()}};
  std::vector<std::string> names;
  for (RowAction action : rowActions(batch, row.activeTask, row.runHeld)) names.push_back(rowActionName(action));
  EXPECT_EQ(names, row.actions);
  EXPECT_EQ(rowBadge(batch), row.badge);
}

// The three actions every row ends with, whatever its state.
const std::vector<std::string> kAlways{"export", "rename", "delete"};

// Puts a row's own actions before the three that every row has.
std::vector<std::string> with(std::vector<std::string> first) {
  first.insert(first.end(), kAlways.begin(), kAlways.end());
  return first;
}

// Per the cases, retry-failed needs failed pages. Resume needs unfinished pages with no active
// task and no held run. A batch that is itself the active task gets view-progress while running or
// resume-task while paused, and a submitted one gets check-now and stop-job.
INSTANTIATE_TEST_SUITE_P(
    Rows, RowRules,
    ::testing::Values(
        RowCase{"FailedPagesOfferRetry", "error", 3, 2, 1, std::nullopt, false, with({"retry-failed"}), "error"},
        RowCase{"ErrorWithoutFailuresOffersNeither", "error", 3, 3, 0, std::nullopt, false, kAlways, "error"},
        RowCase{"PausedUnfinishedOffersResume", "paused", 3, 1, 0, std::nullopt, false, with({"resume"}), "paused"},
        RowCase{"PendingIsInProgress", "pending", 3, 1, 0, std::nullopt, false, with({"resume"}), "in progress"},
        RowCase{"ARunElsewhereHoldsIt", "processing", 3, 1, 0, std::nullopt, true, kAlways, "in progress"},
        RowCase{"AnotherBatchIsTheActiveTask", "paused", 3, 1, 0, ActiveTask{"b2", true}, false, kAlways, "paused"},
        RowCase{"OwnTaskRunning", "processing", 3, 1, 0, ActiveTask{"b1", false}, true, with({"view-progress"}),
                "in progress"},
        RowCase{"OwnTaskPaused", "paused", 3, 1, 0, ActiveTask{"b1", true}, true, with({"resume-task"}), "paused"},
        RowCase{"CompletedOffersNoResume", "completed", 3, 3, 0, std::nullopt, false, kAlways, "completed"},
        RowCase{"WaitingAtTheProvider", "submitted", 3, 0, 0, std::nullopt, false, with({"check-now", "stop-job"}),
                "waiting at Anthropic"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillmark::review
