// quillmark-cli library, run as a user runs it: a folder of real PDFs added, indexed, read,
// renamed and removed; a build interrupted with Ctrl+C and one killed outright.

#include "core/platform/json_file.hpp"
#include "tests/cli/library_verbs.hpp"
#include "tests/support/child_process.hpp"

#include <gmock/gmock.h>

#include <csignal>
#include <thread>

namespace quillmark::cli {
namespace {

// Takes one library through its whole life: it is added, added again, indexed twice, read,
// renamed, listed and removed with --delete-cache.
TEST_F(LibraryVerbs, AddIndexReadRenameAndRemove) {
  writePdf("1890/june.pdf", {"Harrington Street\nwas widened", "second page"});
  writePdf("1891/july.pdf", {"Nothing here"});

  const auto added = run({"library", "add", library.string()});
  ASSERT_EQ(added.exitStatus, 0) << added.err;
  // The add line is tab-separated with the id first, and the next line cuts the id out for later
  // commands.
  EXPECT_THAT(added.out, ::testing::HasSubstr("\tGazette\t2 PDFs\tnot indexed\t" + library.string()));
  const std::string id = added.out.substr(0, added.out.find('\t'));

  // A trailing slash still names the same folder, so the second add is refused with status 1.
  const auto twice = run({"library", "add", library.string() + "/"});
  EXPECT_EQ(twice.exitStatus, 1);
  EXPECT_THAT(twice.err, ::testing::HasSubstr("This folder is already in the Library as \"Gazette\"."));

  const auto indexed = run({"library", "index", "Gazette"});
  ASSERT_EQ(indexed.exitStatus, 0) << indexed.err;
  EXPECT_EQ(indexed.out, "2 PDFs: 2 built, 0 cached, 0 failed\n");
  // The second build is addressed by id, not name, finds both records already cached and builds
  // none.
  EXPECT_EQ(run({"library", "index", id}).out, "2 PDFs: 0 built, 2 cached, 0 failed\n");

  const auto text = run({"library", "text", id, "1890/june.pdf"});
  ASSERT_EQ(text.exitStatus, 0) << text.err;
  // Pages are separated by a form feed, and each line drawn on a page comes back as its own line.
  EXPECT_EQ(text.out, "Harrington Street\nwas widened\n\fsecond page\n");
  // An absolute path inside the library selects the same document as the relative path.
  EXPECT_EQ(run({"library", "text", id, (library / "1890/june.pdf").string(), "--page", "2"}).out, "second page\n");
  // A page past the end exits 1, while a page that is not a number is a usage error and exits 2.
  EXPECT_EQ(run({"library", "text", id, "1890/june.pdf", "--page", "3"}).exitStatus, 1);
  EXPECT_EQ(run({"library", "text", id, "1890/june.pdf", "--page", "x"}).exitStatus, 2);

  // The lower-case "gazette" still finds the library named "Gazette".
  ASSERT_EQ(run({"library", "rename", "gazette", "Evening Gazette"}).exitStatus, 0);
  const auto listed = run({"library", "list", "--json"});
  // With one library, list --json prints a single object, so the whole output parses as one.
  const auto row = nlohmann::json::parse(listed.out);
  EXPECT_EQ(row.at("name"), "Evening Gazette");
  EXPECT_EQ(row.at("fileCount"), 2);
  EXPECT_TRUE(row.contains("lastIndexedAt"));
  EXPECT_EQ(row.at("path"), library.string());

  // Removing with --delete-cache deletes the cache and index folders but keeps clean-ups and the
  // PDFs themselves.
  const auto removed = run({"library", "remove", id, "--delete-cache"});
  ASSERT_EQ(removed.exitStatus, 0) << removed.err;
  EXPECT_EQ(run({"library", "list"}).out, "");
  EXPECT_FALSE(fs::exists(cache() / "cache"));
  EXPECT_FALSE(fs::exists(cache() / "index"));
  EXPECT_TRUE(fs::exists(cache() / "cleanups"));
  EXPECT_TRUE(fs::exists(library / "1890/june.pdf"));
  // Added again, it is the same library under its old id.
  EXPECT_EQ(addedId(), id);
}

// Status 3 marks a build that finished with some PDFs failing. Each failure is named on stderr
// after a cross mark.
TEST_F(LibraryVerbs, IndexExitsThreeWhenSomePdfsFailAndListsThem) {
  writePdf("good.pdf", {"text"});
  // The header alone gives a file that starts like a PDF but has nothing readable after it.
  std::ofstream(library / "broken.pdf") << "%PDF-1.4 nothing else";
  addedId();
  const auto indexed = run({"library", "index", "Gazette"});
  EXPECT_EQ(indexed.exitStatus, 3);
  EXPECT_EQ(indexed.out, "2 PDFs: 1 built, 0 cached, 1 failed\n");
  EXPECT_THAT(indexed.err, ::testing::HasSubstr("✗ broken.pdf: "));
}

// An unknown library name exits 1, while an unknown subcommand is a usage error and exits 2.
TEST_F(LibraryVerbs, UnknownLibraryAndDamagedRegistryFailWithoutTouchingAnything) {
  EXPECT_EQ(run({"library", "index", "nothing"}).exitStatus, 1);
  EXPECT_EQ(run({"library", "frobnicate"}).exitStatus, 2);
  fs::create_directories(home / "work" / "library");
  // A registry that is not JSON makes add fail with 1, and the file's bytes are left exactly as
  // they were.
  std::ofstream(home / "work" / "library" / "folders.json") << "{ not json";
  const auto added = run({"library", "add", library.string()});
  EXPECT_EQ(added.exitStatus, 1);
  EXPECT_THAT(added.err, ::testing::HasSubstr("could not be read"));
  std::ifstream kept(home / "work" / "library" / "folders.json");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "{ not json");
}

// Finished records: a write cut short leaves at most a hidden temporary file beside them.
size_t cachedRecords(const fs::path& folder) {
  // Any directory error ends the loop, so a folder that does not exist yet counts zero.
  std::error_code error;
  size_t count = 0;
  for (fs::directory_iterator it(folder, error); !error && it != fs::directory_iterator(); it.increment(error)) {
    const std::string name = it->path().filename().string();
    // Names beginning with a dot belong to writes not yet finished and are not counted.
    if (!name.starts_with(".") && name.ends_with(".json")) ++count;
  }
  return count;
}

// Starts `library index` and waits until it has written `records` document records.
std::unique_ptr<testing::ChildProcess> startIndexUntil(const std::vector<std::string>& args,
                                                       const std::vector<std::pair<std::string, std::string>>& env,
                                                       const fs::path& output, const fs::path& records, size_t count) {
  auto child = std::make_unique<testing::ChildProcess>(QUILLMARK_CLI_PATH, args, env, output);
  // Polls every 5 ms for up to 6000 tries, about 30 seconds, then returns the running child either
  // way. A slow build therefore fails a later assertion instead of hanging.
  for (int tries = 0; tries < 6000 && cachedRecords(records) < count; ++tries) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return child;
}

// Kills the build after at least 40 of 400 records are written, then checks that each finished
// record parses and that the next build reuses them.
TEST_F(LibraryVerbs, AKilledBuildLeavesWholeRecordsAndTheNextBuildFinishesIt) {
  constexpr int kPdfs = 400;
  writeManyPdfs(kPdfs);
  addedId();
  const std::vector<std::string> args{"library", "index", "Gazette", "--working-folder", (home / "work").string()};
  auto child = startIndexUntil(args, environment(), home.path(), cache() / "cache", 40);
  child->signal(SIGKILL);
  // A process ended by a signal reports 128 plus the signal number, here 128 + 9 = 137.
  EXPECT_EQ(child->wait().exitStatus, 128 + SIGKILL);
  const size_t written = cachedRecords(cache() / "cache");
  EXPECT_GE(written, 40U);
  // If all 400 records had been written before the kill, nothing would have been interrupted.
  EXPECT_LT(written, static_cast<size_t>(kPdfs)) << "the build ended before it was killed";
  for (const auto& record : fs::directory_iterator(cache() / "cache")) {
    if (record.path().filename().string().starts_with(".")) continue;
    // Dot-files are skipped, so only records under their final names must be whole JSON.
    ASSERT_NO_THROW(platform::readJsonFile(record.path())) << record.path() << " is torn";
  }

  const auto rebuilt = run({"library", "index", "Gazette", "--json"});
  ASSERT_EQ(rebuilt.exitStatus, 0) << rebuilt.err;
  const auto summary = nlohmann::json::parse(rebuilt.out);
  EXPECT_EQ(summary.at("scanned"), kPdfs);
  EXPECT_EQ(summary.at("skipped").get<size_t>(), written) << "every finished record is used again";
  // meta.json holds one entry per PDF, 400, and folder-counts marks the index complete.
  EXPECT_EQ(platform::readJsonFile(cache() / "index" / "meta.json")->size(), static_cast<size_t>(kPdfs));
  EXPECT_EQ(platform::readJsonFile(cache() / "index" / "folder-counts.json")->at("complete"), true);
}

// SIGINT after 20 records must end with 130, which is 128 + 2, and a note on stdout saying the
// index is partial.
TEST_F(LibraryVerbs, CtrlCStopsTheBuildWithAPartialIndex) {
  writeManyPdfs(400);
  addedId();
  const std::vector<std::string> args{"library", "index", "Gazette", "--working-folder", (home / "work").string()};
  auto child = startIndexUntil(args, environment(), home.path(), cache() / "cache", 20);
  child->signal(SIGINT);
  const auto result = child->wait();
  EXPECT_EQ(result.exitStatus, 130) << result.err;
  EXPECT_THAT(result.out, ::testing::HasSubstr("(cancelled; the index is partial)"));
  // A cancelled build records the index as incomplete and does not set lastIndexedAt for the
  // library.
  EXPECT_EQ(platform::readJsonFile(cache() / "index" / "folder-counts.json")->at("complete"), false);
  EXPECT_FALSE(nlohmann::json::parse(run({"library", "list", "--json"}).out).contains("lastIndexedAt"));
}

}  // namespace
}  // namespace quillmark::cli
