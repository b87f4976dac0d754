// quillmark-cli batch page|edit|diff on a batch written by hand: what a script reads, saves and
// compares of one page, and the errors it gets for pages and versions that are not there.

#include "core/platform/json_file.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>

namespace quillmark::cli {
namespace {

using nlohmann::ordered_json;
using testing::ProcessResult;

// Writes batch b1 by hand: two completed pages, each with a transcription record that carries a
// thumbnail, and one saved version of p1 from another model with different text.
class BatchPages : public ::testing::Test {
protected:
  void SetUp() override {
    const auto batch = home / "batches" / "b1";
    std::filesystem::create_directories(batch / "transcriptions");
    std::filesystem::create_directories(batch / "versions");
    ordered_json files = ordered_json::array();
    // The manifest lists p2 before p1, so the tests can tell display order, which follows file
    // names, from manifest order.
    for (const char* page : {"p2", "p1"}) {
      files.push_back({{"id", page}, {"originalName", std::string(page) + ".jpg"}, {"type", "image"}, {"status", "completed"}});
      platform::writeJsonFile(batch / "transcriptions" / (std::string(page) + ".json"),
                          {{"fileId", page}, {"fileName", std::string(page) + ".jpg"},
                           {"transcription", "the quick brown fox"}, {"model", "model-a"}, {"provider", "openai"},
                           {"timestamp", "2026-01-01T10:00:00.000Z"}, {"thumbnail", "data:image/jpeg;base64,AAAA"}});
    }
    platform::writeJsonFile(batch / "manifest.json",
                        {{"id", "b1"}, {"name", "Letters"}, {"createdAt", "2026-01-01T10:00:00.000Z"},
                         {"updatedAt", "2026-01-01T10:00:00.000Z"}, {"status", "completed"}, {"provider", "openai"},
                         {"threadCount", 2}, {"files", files}, {"stats", {{"total", 2}, {"completed", 2}, {"failed", 0}}}});
    platform::writeJsonFile(batch / "versions" / "p1_4c1d-9e.json",
                        {{"versionId", "4c1d-9e"}, {"fileId", "p1"}, {"model", "model-b"}, {"provider", "openai"},
                         {"transcription", "the quack brown fox jumps"}, {"timestamp", "2026-01-02T10:00:00.000Z"}});
  }

  // The temporary home is passed as both HOME and the working folder, so the batch lives at
  // home/batches/b1.
  ProcessResult run(std::vector<std::string> arguments) const {
    arguments.push_back("--working-folder");
    arguments.push_back(home.path().string());
    return testing::runProcess(QUILLMARK_CLI_PATH, arguments,
                               {{"HOME", home.path().string()}, {"XDG_DATA_HOME", ""}, {"XDG_CONFIG_HOME", ""}});
  }

  testing::TempFolder home;
};

TEST_F(BatchPages, PrintsAPageOrOneOfItsVersions) {
  // Page 1 in display order is p1 (by file name), whatever the manifest's order.
  EXPECT_EQ(run({"batch", "page", "b1", "1"}).out, "the quick brown fox\n");
  // "4c1d" is a prefix of the version id "4c1d-9e" and selects that version.
  EXPECT_EQ(run({"batch", "page", "b1", "p1", "--version", "4c1d"}).out, "the quack brown fox jumps\n");
  const auto json = run({"batch", "page", "b1", "p1", "--json"});
  ASSERT_EQ(json.exitStatus, 0) << json.err;
  const auto line = nlohmann::json::parse(json.out);
  EXPECT_EQ(line["page"]["fileId"], "p1");
  // The JSON form leaves out the page's thumbnail and lists the page's versions beside it.
  EXPECT_FALSE(line["page"].contains("thumbnail"));
  EXPECT_EQ(line["versions"][0]["versionId"], "4c1d-9e");
}

// Round trip: page prints the text with a trailing newline, and edit strips it, so the saved
// transcription equals the original text; the record also gains editedAt.
TEST_F(BatchPages, EditSavesWhatPagePrintedBackUnchanged) {
  const auto file = home / "p1.txt";
  std::ofstream(file) << run({"batch", "page", "b1", "p1"}).out;
  ASSERT_EQ(run({"batch", "edit", "b1", "p1", "--text-file", file.string()}).out, "Saved p1.jpg\n");
  const auto record = *platform::readJsonFile(home / "batches" / "b1" / "transcriptions" / "p1.json");
  EXPECT_EQ(record["transcription"], "the quick brown fox") << "the line break page added is not kept";
  EXPECT_TRUE(record.contains("editedAt"));

  // With --version, edit writes into that version's file, not the page record, and reports the
  // version by its model.
  std::ofstream(file) << "corrected version\n";
  EXPECT_EQ(run({"batch", "edit", "b1", "p1", "--text-file", file.string(), "--version", "4c1d-9e"}).out,
            "Saved version: model-b\n");
  EXPECT_EQ((*platform::readJsonFile(home / "batches" / "b1" / "versions" / "p1_4c1d-9e.json"))["transcription"],
            "corrected version");
}

TEST_F(BatchPages, DiffAgainstAVersion) {
  const auto text = run({"batch", "diff", "b1", "p1", "--against", "4c1d-9e"});
  ASSERT_EQ(text.exitStatus, 0) << text.err;
  // Word diff: removed text goes in [- -] and added text in {+ +}; here "quick" becomes "quack"
  // and a space and "jumps" are appended.
  EXPECT_EQ(text.out, "the [-quick-]{+quack+} brown fox{+ +}{+jumps+}\n");
  const auto json = nlohmann::json::parse(run({"batch", "diff", "b1", "p1", "--against", "4c1d", "--json"}).out);
  // The three changes are the changed word, the added space and the added "jumps".
  ASSERT_EQ(json["changes"].size(), 3u);
  EXPECT_EQ(json["changes"][0]["kind"], "changed");
  // 4 is the character offset of "quick" in "the quick brown fox", since "the " is four
  // characters.
  EXPECT_EQ(json["changes"][0]["left"]["start"], 4);
  EXPECT_EQ(json["changes"][0]["right"]["text"], "quack");
  EXPECT_EQ(json["right"]["model"], "model-b");
}

// Covers an unknown page id, a page number past the two pages, an unknown batch and an unknown
// version; each must exit 1 with its message on stderr.
TEST_F(BatchPages, ClearErrorsForWhatIsNotThere) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"batch", "page", "b1", "p9"}, "Page p9 not found in batch b1"},
      {{"batch", "page", "b1", "3"}, "Page 3 not found in batch b1"},
      {{"batch", "page", "b9", "1"}, "Batch b9 not found"},
      {{"batch", "diff", "b1", "p1", "--against", "zzz"}, "Version zzz not found"},
  };
  for (const auto& [arguments, message] : cases) {
    const auto result = run(arguments);
    EXPECT_EQ(result.exitStatus, 1) << message;
    EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
  }
  // Exit status 2 marks a usage error, unlike the status 1 of the not-found errors above.
  EXPECT_EQ(run({"batch", "edit", "b1", "p1"}).exitStatus, 2) << "edit without --text-file is a usage error";
}

}  // namespace
}  // namespace quillmark::cli
