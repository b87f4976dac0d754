/*
 * Runs quillmark-cli as a separate process against batches written by hand in a temporary home. It
 * checks the folder, batches, batch show/rename/delete/repair, search, clean, usage and export
 * verbs: their plain and JSON-lines output, their exit statuses, and how they treat copied folders
 * and unreadable manifests. The fixture's writeBatch lays out a manifest with one transcription
 * record per page and always adds one more manifest entry that has no record.
 */
#include "core/platform/json_file.hpp"
#include "tests/support/run_process.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fstream>
#include <regex>
#include <sstream>

namespace quillmark::cli {
namespace {

using nlohmann::ordered_json;
using testing::ProcessResult;

// Parses each output line as its own JSON value; a line that is not JSON throws and fails the
// test, and empty output gives an empty vector.
std::vector<nlohmann::json> jsonLines(const std::string& out) {
  std::vector<nlohmann::json> lines;
  std::istringstream stream(out);
  for (std::string line; std::getline(stream, line);) lines.push_back(nlohmann::json::parse(line));
  return lines;
}

// A user's home (so the remembered folder lives in its own app database) and a working folder.
class BatchVerbs : public ::testing::Test {
protected:
  // No working folder is added here: a test either relies on the one remembered by "folder set" or
  // passes --working-folder itself.
  ProcessResult run(std::vector<std::string> arguments) const {
    return testing::runProcess(QUILLMARK_CLI_PATH, arguments,
                               {{"HOME", home.path().string()}, {"XDG_DATA_HOME", ""}, {"XDG_CONFIG_HOME", ""}});
  }

  std::filesystem::path batch(const std::string& id) const { return home / "work" / "batches" / id; }

  // Every page is listed as pending, plus the extra "unsaved" entry, and stats.total counts both;
  // pages {"p1"} give a total of 2, which is why the listing shows "1/2".
  void writeBatch(const std::string& id, const std::string& createdAt, const std::vector<std::string>& pages,
                  const std::string& status = "completed") {
    ordered_json files = ordered_json::array();
    std::filesystem::create_directories(batch(id) / "transcriptions");
    for (const auto& page : pages) {
      files.push_back({{"id", page}, {"originalName", page + ".jpg"}, {"type", "image"}, {"status", "pending"}});
      platform::writeJsonFile(batch(id) / "transcriptions" / (page + ".json"),
                          {{"fileId", page}, {"fileName", page + ".jpg"}, {"transcription", "text"},
                           {"model", "m"}, {"provider", "openai"}, {"timestamp", createdAt},
                           {"thumbnail", "data:image/jpeg;base64,AAAA"}});
    }
    // This entry has no transcription record, so a batch written here always has one page that was
    // never saved.
    files.push_back({{"id", "unsaved"}, {"originalName", "unsaved.jpg"}, {"type", "image"}, {"status", "pending"}});
    platform::writeJsonFile(batch(id) / "manifest.json",
                        {{"id", id}, {"name", "Batch " + id}, {"createdAt", createdAt}, {"updatedAt", createdAt},
                         {"status", status}, {"provider", "openai"}, {"threadCount", 2}, {"files", files},
                         {"stats", {{"total", files.size()}, {"completed", 0}, {"failed", 0}}}});
  }

  testing::TempFolder home;
};

TEST_F(BatchVerbs, FolderSetIsRememberedByEveryLaterVerb) {
  std::filesystem::create_directories(home / "work");
  const auto set = run({"folder", "set", (home / "work").string()});
  ASSERT_EQ(set.exitStatus, 0) << set.err;
  EXPECT_EQ(set.out, (home / "work").string() + "\n");
  // "folder set" creates the batches subfolder and a config.json carrying a version.
  EXPECT_TRUE(std::filesystem::is_directory(home / "work" / "batches"));
  EXPECT_EQ((*platform::readJsonFile(home / "work" / "config.json"))["version"], "1.0.0");
  // "folder show" prints the same path, so the folder is remembered in the home's app database.
  EXPECT_EQ(run({"folder", "show"}).out, set.out);

  writeBatch("batch-a", "2026-01-01T10:00:00.000Z", {"p1"});
  const auto rows = run({"batches"});
  ASSERT_EQ(rows.exitStatus, 0) << rows.err;
  // The row reads id, status, saved/total, createdAt and name; 1/2 because only one of the two
  // manifest entries has a record.
  EXPECT_EQ(rows.out, "batch-a  completed  1/2  2026-01-01T10:00:00.000Z  Batch batch-a\n");

  // Once the remembered folder is gone, later verbs fail with exit status 1 instead of recreating
  // it.
  std::filesystem::remove_all(home / "work");
  const auto gone = run({"batches"});
  EXPECT_EQ(gone.exitStatus, 1);
  EXPECT_NE(gone.err.find("No working folder is set"), std::string::npos) << gone.err;
}

TEST_F(BatchVerbs, ListShowRenameAndDeleteABatch) {
  writeBatch("batch-old", "2025-01-01T10:00:00.000Z", {"p1"});
  writeBatch("batch-new", "2026-01-01T10:00:00.000Z", {"p1", "p2"}, "pending");
  // A folder without a manifest is not a batch and is left out, so the list has two rows.
  std::filesystem::create_directories(batch("not-a-batch"));
  const std::string folder = "--working-folder=" + (home / "work").string();

  const auto list = jsonLines(run({"batches", "--json", folder}).out);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0]["type"], "batch");
  // Newest first by createdAt; completedCount is 2 although the manifest marks both pages pending,
  // so it follows the saved records.
  EXPECT_EQ(list[0]["id"], "batch-new");
  EXPECT_EQ(list[0]["completedCount"], 2);
  EXPECT_EQ(list[0]["status"], "pending");
  EXPECT_EQ(list[1]["id"], "batch-old");

  const auto shown = jsonLines(run({"batch", "show", "batch-new", "--json", folder}).out);
  ASSERT_EQ(shown.size(), 1u);
  // show keeps all three manifest entries but lists only the two pages that have records, without
  // thumbnails.
  EXPECT_EQ(shown[0]["manifest"]["files"].size(), 3u);
  ASSERT_EQ(shown[0]["pages"].size(), 2u);
  EXPECT_FALSE(shown[0]["pages"][0].contains("thumbnail"));

  // The name words after the id are joined with a space into "Parish registers".
  EXPECT_EQ(run({"batch", "rename", "batch-new", "Parish", "registers", folder}).exitStatus, 0);
  EXPECT_EQ((*platform::readJsonFile(batch("batch-new") / "manifest.json"))["name"], "Parish registers");

  EXPECT_EQ(run({"batch", "delete", "batch-old", folder}).exitStatus, 0);
  EXPECT_FALSE(std::filesystem::exists(batch("batch-old")));
  // Deleting a batch that is already gone exits 1 with a not-found message.
  const auto missing = run({"batch", "delete", "batch-old", folder});
  EXPECT_EQ(missing.exitStatus, 1);
  EXPECT_EQ(missing.err, "quillmark-cli: Batch batch-old not found\n");
  // ".." as a batch id is rejected as invalid rather than resolved outside the batches folder.
  const auto escape = run({"batch", "show", "..", folder});
  EXPECT_EQ(escape.exitStatus, 1);
  EXPECT_NE(escape.err.find("Invalid batch id"), std::string::npos) << escape.err;
}

TEST_F(BatchVerbs, SearchAcrossBatchesPrintsMatchesWithGrepsExitStatus) {
  writeBatch("batch-old", "2025-01-01T10:00:00.000Z", {"p1"});
  writeBatch("batch-new", "2026-01-01T10:00:00.000Z", {"p1"});
  // batch-old's record is rewritten with two lines of text; batch-new keeps "text", which does not
  // match.
  platform::writeJsonFile(batch("batch-old") / "transcriptions" / "p1.json",
                      {{"fileId", "p1"}, {"fileName", "p1.jpg"}, {"transcription", "Baptisms\nJohn Srnith of Ashby"},
                       {"model", "m"}, {"provider", "openai"}, {"timestamp", "2025-01-01T10:00:00.000Z"}});
  const std::string folder = "--working-folder=" + (home / "work").string();

  const auto found = run({"batches", "--search", "smith~", folder});
  EXPECT_EQ(found.exitStatus, 0) << found.err;
  EXPECT_EQ(found.out, "batch-old  p1.jpg:2: Baptisms John \u27E6Srnith\u27E7 of Ashby\n");
  const auto json = jsonLines(run({"batches", "--json", "--search=smith~", folder}).out);
  ASSERT_EQ(json.size(), 2u);
  EXPECT_EQ(json[0]["batchName"], "Batch batch-old");
  // 14 is the offset of "Srnith" in the transcription: "Baptisms" (8), the newline (1) and "John "
  // (5).
  EXPECT_EQ(json[0]["matchStart"], 14);
  EXPECT_FALSE(json[0].contains("thumbnail"));
  // The JSON output ends with a summary line giving the result count and whether results were
  // capped.
  EXPECT_EQ(json[1], nlohmann::json({{"type", "summary"}, {"results", 1}, {"capped", false}}));

  // Like grep, no match exits 1 with no output, and a bad query exits 2: here one shorter than
  // three characters.
  const auto none = run({"batches", "--search", "parish", folder});
  EXPECT_EQ(none.exitStatus, 1);
  EXPECT_EQ(none.out, "");
  const auto tooShort = run({"batches", "--search", "ab", folder});
  EXPECT_EQ(tooShort.exitStatus, 2);
  EXPECT_EQ(tooShort.err, "quillmark-cli: Enter at least 3 characters\n");
}

TEST_F(BatchVerbs, CleanRemovesOldCompletedBatchesAndUsageCountsWhatIsLeft) {
  // batch-old is older than 30 days but is not complete, so clean keeps it; batch-done is old and
  // completed and is the one deleted.
  writeBatch("batch-old", "2020-01-01T10:00:00.000Z", {});  // only the unsaved file: never complete
  std::filesystem::create_directories(batch("batch-done") / "transcriptions");
  platform::writeJsonFile(batch("batch-done") / "manifest.json",
                      {{"id", "batch-done"}, {"name", "done"}, {"createdAt", "2020-01-01T10:00:00.000Z"},
                       {"status", "completed"}, {"files", {{{"id", "p"}, {"type", "image"}, {"status", "completed"}}}}});
  platform::writeJsonFile(batch("batch-done") / "transcriptions" / "p.json", {{"fileId", "p"}});
  const std::string folder = "--working-folder=" + (home / "work").string();

  const auto cleaned = run({"clean", "--older-than", "30", folder});
  ASSERT_EQ(cleaned.exitStatus, 0) << cleaned.err;
  EXPECT_EQ(cleaned.out, "Deleted 1 old batches\n");
  EXPECT_TRUE(std::filesystem::exists(batch("batch-old")));

  const auto usage = run({"usage", folder});
  // After the clean only batch-old is counted, and its size is printed in B or KB.
  EXPECT_TRUE(std::regex_match(usage.out, std::regex("1 batches • [0-9.]+ (B|KB) used\n"))) << usage.out;
  const auto usageJson = jsonLines(run({"usage", "--json", folder}).out);
  EXPECT_EQ(usageJson[0]["totalBatches"], 1);
  // With a single batch left, the total size equals that batch's size.
  EXPECT_EQ(usageJson[0]["totalSize"], usageJson[0]["batchSizes"]["batch-old"]);

  // A negative, a non-numeric and a partly numeric day count are all usage errors with exit status
  // 2.
  for (const char* days : {"-1", "ten", "3x"}) {
    const auto bad = run({"clean", "--older-than", days, folder});
    EXPECT_EQ(bad.exitStatus, 2) << days;
  }
}

// A folder copied beside its original keeps the original's id in its manifest; writing through
// it once renamed (and resumed into) the original.
TEST_F(BatchVerbs, ACopiedFolderIsRefusedUntilRepairedAndThenIsABatchOfItsOwn) {
  writeBatch("batch-a", "2026-01-01T10:00:00.000Z", {"p1"});
  std::filesystem::copy(batch("batch-a"), batch("batch-a-copy"), std::filesystem::copy_options::recursive);
  const std::string folder = "--working-folder=" + (home / "work").string();

  // The copy's manifest still names batch-a, so writing verbs refuse it and point to repair and
  // export.
  const auto refused = run({"batch", "rename", "batch-a-copy", "Mine", folder});
  EXPECT_EQ(refused.exitStatus, 1);
  EXPECT_EQ(refused.err,
            "quillmark-cli: Batch batch-a-copy is damaged: its manifest.json belongs to batch batch-a (the folder was "
            "copied or renamed)\nquillmark-cli: 'quillmark-cli batch repair batch-a-copy' mends it; 'export' gives "
            "its pages as they stand\n");
  EXPECT_EQ(run({"resume", "batch-a-copy", folder}).exitStatus, 1);
  // The listing keeps the original as a normal row and shows the copy as damaged, with the reason.
  EXPECT_EQ(run({"batches", folder}).out,
            "batch-a  completed  1/2  2026-01-01T10:00:00.000Z  Batch batch-a\n"
            "batch-a-copy  damaged  its manifest.json belongs to batch batch-a (the folder was copied or renamed)\n");

  const auto repaired = run({"batch", "repair", "batch-a-copy", folder});
  ASSERT_EQ(repaired.exitStatus, 0) << repaired.err;
  EXPECT_EQ(repaired.out, "Batch batch-a-copy is now a batch of its own (its manifest named batch batch-a)\n");
  // After repair, renaming the copy changes only the copy; the original keeps its name.
  EXPECT_EQ(run({"batch", "rename", "batch-a-copy", "Mine", folder}).exitStatus, 0);
  EXPECT_EQ((*platform::readJsonFile(batch("batch-a-copy") / "manifest.json"))["name"], "Mine");
  EXPECT_EQ((*platform::readJsonFile(batch("batch-a") / "manifest.json"))["name"], "Batch batch-a");
  // A second repair has nothing to mend and reports so on stderr.
  EXPECT_EQ(run({"batch", "repair", "batch-a-copy", folder}).err, "quillmark-cli: Batch batch-a-copy needs no repair\n");
}

TEST_F(BatchVerbs, ABatchWithAnUnreadableManifestIsListedExportedAndRebuiltFromItsPages) {
  writeBatch("batch-a", "2026-01-01T10:00:00.000Z", {"p1", "p2"});
  // The manifest is cut off mid-key, so it cannot be parsed; the two page records are left intact.
  std::ofstream(batch("batch-a") / "manifest.json") << "{\"id\": \"batch-a\", \"na";
  const std::string folder = "--working-folder=" + (home / "work").string();

  const auto listed = jsonLines(run({"batches", "--json", folder}).out);
  ASSERT_EQ(listed.size(), 1u);
  EXPECT_EQ(listed[0]["type"], "damaged");
  EXPECT_EQ(listed[0]["id"], "batch-a");
  // Only the start and end of the reason are fixed; the part in between is the parse error.
  EXPECT_TRUE(listed[0]["reason"].get<std::string>().starts_with("its manifest.json cannot be read (")) << listed[0];
  EXPECT_TRUE(listed[0]["reason"].get<std::string>().ends_with("; 2 saved pages remain")) << listed[0];
  const auto shown = run({"batch", "show", "batch-a", folder});
  EXPECT_EQ(shown.exitStatus, 1);
  EXPECT_TRUE(shown.err.starts_with("quillmark-cli: Batch batch-a is damaged: its manifest.json cannot be read"))
      << shown.err;

  // Export still works from the page records alone; stdout is the output file's path followed by a
  // newline, which the substr drops.
  const auto exported = run({"export", "batch-a", "--format", "txt", "--out", (home / "out").string(), folder});
  ASSERT_EQ(exported.exitStatus, 0) << exported.err;
  std::ifstream text(exported.out.substr(0, exported.out.size() - 1));
  const std::string content(std::istreambuf_iterator<char>(text), {});
  EXPECT_NE(content.find("p1.jpg"), std::string::npos) << content;
  EXPECT_NE(content.find("p2.jpg"), std::string::npos) << content;

  // Repair rebuilds the manifest from the two page records and keeps the unreadable one as
  // manifest.corrupt.json.
  const auto repaired = run({"batch", "repair", "batch-a", folder});
  ASSERT_EQ(repaired.exitStatus, 0) << repaired.err;
  EXPECT_EQ(repaired.out,
            "Rebuilt the manifest of batch batch-a from its page records (2 documents); the damaged one is kept as "
            "manifest.corrupt.json\n");
  EXPECT_TRUE(std::filesystem::exists(batch("batch-a") / "manifest.corrupt.json"));
  const auto rows = jsonLines(run({"batches", "--json", folder}).out);
  ASSERT_EQ(rows.size(), 1u);
  // After the rebuild the batch lists as a normal batch with both pages counted as done.
  EXPECT_EQ(rows[0]["type"], "batch");
  EXPECT_EQ(rows[0]["completedCount"], 2);
}

}  // namespace
}  // namespace quillmark::cli
