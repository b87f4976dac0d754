// One returned result into the batch folder: the reply rules of a live run decide whether it
// makes a page, and only ids this batch sent reach a file name.

#include "core/jobs/remote_records.hpp"
#include "core/jobs/result_saving.hpp"
#include "core/platform/json_file.hpp"
#include "core/storage/layout.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

namespace quillmark::jobs {
namespace {

// One returned item, the outcome saveResult must give, and what the files must show afterwards; a
// null savedText means neither a page file nor a version file may exist.
struct SaveCase {
  const char* name;
  ResultItem item;
  SavedResult expected;
  const char* savedText;     // the page's or version's text when saved
  const char* stagingError;  // the staging record's error after a failed page
  const char* stoppedEarly;
};

class SaveResult : public ::testing::TestWithParam<SaveCase> {};

TEST_P(SaveResult, FollowsTheReplyRulesOfALiveRun) {
  const SaveCase& c = GetParam();
  // Only the remote and transcriptions folders are created here; the versions folder is left for
  // saveResult to create.
  testing::TempFolder batch;
  std::filesystem::create_directories(batch / storage::kRemoteFolderName);
  std::filesystem::create_directories(batch / storage::kTranscriptionsFolderName);
  // The staging record ties request id p1 to file doc-1; an id with no record is skipped.
  RemoteStagingRecord staged;
  staged.customId = "p1";
  staged.fileId = "doc-1";
  staged.fileName = "page.jpg";
  staged.originalFileId = "doc-1";
  writeStagingRecord(batch.path(), staged);
  RemoteJob job;
  job.provider = "anthropic";
  job.id = "msgbatch_1";
  job.model = "claude-test";

  EXPECT_EQ(saveResult(batch.path(), job, c.item), c.expected);
  const auto page = platform::readJsonFile(batch / "transcriptions" / "doc-1.json");
  const auto version = platform::readJsonFile(batch / "versions" / ("doc-1_batch-" + c.item.customId + ".json"));
  // A saved page is read from transcriptions; every other outcome is checked against the version
  // file.
  const auto saved = c.expected == SavedResult::PageSaved ? page : version;
  if (c.savedText) {
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ((*saved)["transcription"], c.savedText);
    // stoppedEarly is empty unless the reply stopped early, as with recited in the recitation
    // case.
    EXPECT_EQ(saved->value("stoppedEarly", ""), c.stoppedEarly);
    EXPECT_EQ((*saved)["model"], "claude-test");
  } else {
    EXPECT_FALSE(page.has_value());
    EXPECT_FALSE(version.has_value());
  }
  // Only a failed page writes its error into the staging record; every other case leaves that
  // error empty.
  EXPECT_EQ(readStagingRecord(batch.path(), "p1")->error.value_or(""), c.stagingError);
}

// A successful item: text, a cost, a finish reason, no error and not refused.
ResultItem text(const char* id, const char* text, const char* finish = "end_turn") {
  return {id, text, 0.01, finish, std::nullopt, false};
}
// A failed item with no text and no cost.
ResultItem failure(const char* id, const char* error, const char* finish = "", bool refused = false) {
  return {id, std::nullopt, std::nullopt, finish, error, refused};
}

// The fenced transcription in the Page case is saved as just Dear Sir. Recitation with no text
// still saves a page marked recited. A refusal, whether flagged or given as a phrase, and an
// errored request fail the page. A failed version is dropped. Ids holding a path, or never sent by
// this batch, are skipped.
INSTANTIATE_TEST_SUITE_P(
    Items, SaveResult,
    ::testing::Values(
        SaveCase{"Page", text("p1", "Transcription:\n```\nDear Sir\n```"), SavedResult::PageSaved, "Dear Sir", "", ""},
        SaveCase{"Version", text("p1_v2", "Dear Madam"), SavedResult::VersionSaved, "Dear Madam", "", ""},
        SaveCase{"RecitationWithoutTextStillSavesThePage",
                 failure("p1", "Blocked by the provider (RECITATION)", "RECITATION"), SavedResult::PageSaved, "", "",
                 "recited"},
        SaveCase{"StructuredRefusalIsAFailedPage", failure("p1", "Declined: a person", "refusal", true),
                 SavedResult::PageFailed, nullptr, "Declined: a person", ""},
        SaveCase{"RefusalPhraseIsAFailedPage", failure("p1", "AI refused to transcribe", "end_turn", true),
                 SavedResult::PageFailed, nullptr, "AI refused to transcribe", ""},
        SaveCase{"ErroredRequest", failure("p1", "errored: bad image"), SavedResult::PageFailed, nullptr,
                 "errored: bad image", ""},
        SaveCase{"FailedVersionIsDropped", failure("p1_v1", "expired"), SavedResult::VersionDropped, nullptr, "", ""},
        SaveCase{"PathInTheIdNeverNamesAFile", text("p1/../../p1", "x"), SavedResult::Skipped, nullptr, "", ""},
        SaveCase{"IdThisBatchNeverSent", text("p7", "x"), SavedResult::Skipped, nullptr, "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillmark::jobs
