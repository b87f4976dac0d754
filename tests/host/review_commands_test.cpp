// The editor's bridge commands against a working folder on disk: each names its page, "Set as
// primary" leaves the replaced text among the versions the reply lists, and bad arguments come
// back as the bridge's error text.

#include "core/platform/json_file.hpp"
#include "host/src/bridge/command_table.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

namespace quillmark::host {
namespace {

using Json = nlohmann::json;

// Runs a command as win-1 without host services and returns the raw reply, so tests can check
// failures as well as successes.
CommandReply call(const std::string& command, const Json& args) {
  CommandContext context{"win-1", nullptr};
  return CommandTable::standard().run(command, args.dump(), context);
}

class ReviewCommands : public ::testing::Test {
protected:
  // Builds batch b1, named Letters, with one completed page p1. Its primary text misreads the name
  // as Hamngton, and version v1 from model-b holds Harrington.
  void SetUp() override {
    const auto batch = home.path() / "batches" / "b1";
    std::filesystem::create_directories(batch / "transcriptions");
    platform::writeJsonFile(batch / "manifest.json",
                        {{"id", "b1"}, {"name", "Letters"}, {"createdAt", "2026-01-01T10:00:00.000Z"},
                         {"updatedAt", "2026-01-01T10:00:00.000Z"}, {"status", "completed"}, {"provider", "openai"},
                         {"threadCount", 2},
                         {"files", Json::array({{{"id", "p1"}, {"originalName", "p1.jpg"}, {"type", "image"}, {"status", "completed"}}})},
                         {"stats", {{"total", 1}, {"completed", 1}, {"failed", 0}}}});
    platform::writeJsonFile(batch / "transcriptions" / "p1.json",
                        {{"fileId", "p1"}, {"fileName", "p1.jpg"}, {"transcription", "Letter to Mr Hamngton"},
                         {"model", "model-a"}, {"provider", "openai"}, {"timestamp", "2026-01-01T10:00:00.000Z"}});
    std::filesystem::create_directories(batch / "versions");
    platform::writeJsonFile(batch / "versions" / "p1_v1.json",
                        {{"versionId", "v1"}, {"fileId", "p1"}, {"model", "model-b"}, {"provider", "openai"},
                         {"transcription", "Letter to Mr Harrington"}, {"timestamp", "2026-01-02T10:00:00.000Z"}});
    // The folder is selected only after the files exist, so the commands find b1 in it. A failed
    // selection is fatal here, and the test body is then skipped.
    ASSERT_TRUE(call("working_folder_select", {{"path", home.path().string()}}).ok);
  }

  testing::TempFolder home;
};

// One table case: a command, its arguments, whether the reply must succeed, and a substring the
// payload must contain.
struct Row {
  const char* name;
  const char* command;
  Json args;
  bool ok;
  const char* contains;
};

// The offsets are character counts. In "Letter to Mr Hamngton" the misread name begins after
// "Letter to Mr ", 13 characters, hence matchStart 13. In "Mr Hamngton" it begins after "Mr ",
// hence start 3. The fuzzy query "harrington~" is what lets the misread Hamngton match.
TEST_F(ReviewCommands, Table) {
  // The search comes first: the saves below change the page's text.
  const std::vector<Row> rows = {
      {"SearchFindsTheMisreadName", "editor_search", {{"batchId", "b1"}, {"query", "harrington~"}}, true, "\"matchStart\":13"},
      {"SearchAcrossBatches", "transcriptions_search", {{"query", "harrington~"}}, true, "\"batchName\":\"Letters\""},
      {"SearchAcrossBatchesTooShort", "transcriptions_search", {{"query", "ab"}}, false, "Enter at least 3 characters"},
      {"ListRowsWithTheirButtons", "transcriptions_list", {{"activeTask", {{"batchId", "b1"}, {"status", "processing"}}}},
       true, "\"actions\":[\"view-progress\",\"export\",\"rename\",\"delete\"]"},
      {"ListWithTheUsageLine", "transcriptions_list", Json::object(), true, "\"text\":\"1 batches \u2022 "},
      {"SaveNamesItsPage", "editor_save", {{"batchId", "b1"}, {"pageId", "p1"}, {"text", "fixed"}}, true, "Saved p1.jpg"},
      {"SaveTheViewedVersion", "editor_save", {{"batchId", "b1"}, {"pageId", "p1"}, {"versionId", "v1"}, {"text", "x"}}, true,
       "Saved version: model-b"},
      {"SaveOfAMissingPage", "editor_save", {{"batchId", "b1"}, {"pageId", "p9"}, {"text", "x"}}, false,
       "Transcription p9 not found"},
      {"VersionsWithBadgeAndLabels", "editor_versions", {{"batchId", "b1"}, {"pageId", "p1"}}, true, "\"badge\":2"},
      {"DiffAsRanges", "editor_diff", {{"left", "Mr Hamngton"}, {"right", "Mr Harrington"}}, true, "\"kind\":\"changed\""},
      {"HighlightsFromTheQuery", "editor_highlights", {{"query", "harrington~"}, {"text", "Mr Hamngton"}}, true,
       "\"start\":3"},
      {"UnknownPicture", "editor_overlay", {{"text", "a"}, {"picture", "screen"}, {"width", 10}, {"height", 10}}, false,
       "The picture must be"},
      {"BatchIdOutsideTheFolder", "editor_batch", {{"batchId", "../b1"}}, false, ""},
  };
  // Rows run in order against the one folder built in SetUp, so VersionsWithBadgeAndLabels sees
  // the page after both saves above it.
  for (const Row& row : rows) {
    const CommandReply reply = call(row.command, row.args);
    EXPECT_EQ(reply.ok, row.ok) << row.name << ": " << reply.payload;
    // An empty contains is found at offset 0 in any payload, so the BatchIdOutsideTheFolder row
    // checks only that the reply failed.
    EXPECT_NE(reply.payload.find(row.contains), std::string::npos) << row.name << ": " << reply.payload;
  }
}

TEST_F(ReviewCommands, SetAsPrimaryKeepsTheReplacedTextAmongTheVersions) {
  // Promoting v1 makes its Harrington text the record's primary transcription and replaces the
  // Hamngton text that SetUp wrote.
  const CommandReply reply = call("editor_set_primary", {{"batchId", "b1"}, {"pageId", "p1"}, {"versionId", "v1"}});
  ASSERT_TRUE(reply.ok) << reply.payload;
  const Json json = Json::parse(reply.payload);
  EXPECT_EQ(json["record"]["transcription"], "Letter to Mr Harrington");
  EXPECT_EQ(json["message"], "Set model-b version as primary");
  bool kept = false;
  // The loop sets kept if any listed version still carries the replaced Hamngton text; order in
  // the list does not matter.
  for (const Json& version : json["versions"]) kept |= version["transcription"] == "Letter to Mr Hamngton";
  EXPECT_TRUE(kept) << json["versions"].dump();
}

}  // namespace
}  // namespace quillmark::host
