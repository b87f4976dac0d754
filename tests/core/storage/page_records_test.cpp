/*
 * Tests for per-page records inside a batch: listing and promoting transcription versions, finding
 * a page's image edits, saving edited text, page locks, and the sweep of half-written saves.
 * PageRecords starts each test from batch b with one completed image, p1, whose record holds
 * "first reading" at a cost of 0.01. Lock tests run the competing caller on another thread through
 * std::async or in a forked child. They judge whether a lock blocked by whether that call finished
 * within a time limit.
 */
#include "core/storage/batch_lock.hpp"
#include "core/storage/half_written.hpp"
#include "core/storage/page_store.hpp"
#include "core/storage/versions.hpp"
#include "core/util/error.hpp"
#include "tests/core/storage/batch_fixture.hpp"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <optional>

namespace quillmark::storage {
namespace {

// Builds a version of page p1 from the anthropic provider. Tests change fileId or edits where they
// need another page or edits.
VersionRecord version(const std::string& id, const std::string& model, const std::string& text,
                      const std::string& timestamp) {
  VersionRecord record;
  record.versionId = id;
  record.fileId = "p1";
  record.model = model;
  record.provider = "anthropic";
  record.transcription = text;
  record.timestamp = timestamp;
  return record;
}

class PageRecords : public ::testing::Test {
protected:
  // Every PageRecords test starts from this page record, so its text and cost are what a promotion
  // must carry into a version.
  void SetUp() override {
    folder.writeManifest("b", "completed", Json::array({test::imageFile("p1", "completed")}));
    folder.writePage("b", "p1", {{"transcription", "first reading"}, {"cost", 0.01}});
  }
  std::filesystem::path batch() const { return folder.batch("b"); }
  // Rereads the record from disk on each call and dereferences it unchecked, so callers assume
  // p1's record exists.
  TranscriptionRecord stored() const { return *readTranscription(batch(), "p1"); }

  test::WorkingFolderFixture folder;
};

// v-x belongs to p10, whose id begins with p1, and must not be listed for p1. The other two come
// back newest timestamp first. A batch folder that does not exist yields an empty list.
TEST_F(PageRecords, VersionsListNewestFirstAndOnlyForTheirPage) {
  saveVersion(batch(), version("v-old", "m1", "a", "2026-01-01T10:00:00.000Z"));
  saveVersion(batch(), version("v-new", "m2", "b", "2026-01-02T10:00:00.000Z"));
  VersionRecord other = version("v-x", "m3", "c", "2026-01-03T10:00:00.000Z");
  other.fileId = "p10";
  saveVersion(batch(), other);
  const auto versions = listVersions(batch(), "p1");
  ASSERT_EQ(versions.size(), 2u);
  EXPECT_EQ(versions[0].versionId, "v-new");
  EXPECT_EQ(versions[1].versionId, "v-old");
  EXPECT_TRUE(listVersions(folder.batch("missing"), "p1").empty());
}

// Promoting a version used to overwrite the page's text with nothing left of it.
TEST_F(PageRecords, SettingAVersionAsPrimaryKeepsTheReplacedTextAsAVersion) {
  // incoming has no cost, so the promoted page must end up with no cost instead of keeping 0.01.
  const auto incoming = version("v1", "claude", "second reading", "2026-01-02T10:00:00.000Z");
  saveVersion(batch(), incoming);
  // The empty braces are an empty list of manifest files.
  const auto record = setVersionAsPrimary(batch(), {}, stored(), incoming);
  EXPECT_EQ(record.transcription, "second reading");
  EXPECT_EQ(record.model, "claude");
  EXPECT_FALSE(record.cost);
  EXPECT_EQ(stored().transcription, "second reading");

  // After promotion there are two versions: v1, and a new one holding the replaced page. It is
  // found by the fixture page's model, "model-a", and must carry the old text and cost.
  auto versions = listVersions(batch(), "p1");
  ASSERT_EQ(versions.size(), 2u);
  const auto kept = std::find_if(versions.begin(), versions.end(), [](const auto& v) { return v.model == "model-a"; });
  ASSERT_NE(kept, versions.end());
  EXPECT_EQ(kept->transcription, "first reading");
  EXPECT_EQ(kept->cost, 0.01);

  // Switching back and forth does not pile up copies.
  setVersionAsPrimary(batch(), {}, stored(), *kept);
  // The count stays at two after two more switches, so text that is already kept as a version is
  // not saved again.
  setVersionAsPrimary(batch(), {}, stored(), incoming);
  EXPECT_EQ(listVersions(batch(), "p1").size(), 2u);
}

// The page has no edits of its own, so editsForPage falls back to this version's edits. Deleting
// the version must then copy them onto the page record.
TEST_F(PageRecords, DeletingTheVersionThatCarriedTheEditsMovesThemIntoThePage) {
  auto withEdits = version("v1", "m2", "b", "2026-01-02T10:00:00.000Z");
  withEdits.edits = Json{{"rotation", 180}};
  saveVersion(batch(), withEdits);
  EXPECT_EQ(editsForPage(batch(), {}, "p1"), (Json{{"rotation", 180}}));

  deleteVersion(batch(), "p1", "v1", {});
  EXPECT_TRUE(listVersions(batch(), "p1").empty());
  EXPECT_EQ(stored().edits, (Json{{"rotation", 180}}));
}

// p1 is rewritten with a frame in positions and no edits. With a manifest entry for p1, that
// entry's edits win. Without one, the frame's rotation and crop become edits, and brightness is
// filled in as 0. p2 has no record and no entry, so it gets no edits.
TEST_F(PageRecords, EditsComeFromTheRecordThenTheManifestThenTheFrame) {
  ManifestFile file;
  file.id = "p1";
  file.edits = Json{{"grayscale", true}};
  folder.writePage("b", "p1", {{"positions", {{"frame", {{"rotation", 90}, {"crop", {{"x", 5}}}}}, {"lines", Json::array()}}}});
  EXPECT_EQ(editsForPage(batch(), {file}, "p1"), (Json{{"grayscale", true}}));
  const auto fromFrame = editsForPage(batch(), {}, "p1");
  ASSERT_TRUE(fromFrame);
  EXPECT_EQ((*fromFrame)["rotation"], 90);
  EXPECT_EQ((*fromFrame)["crop"]["x"], 5);
  EXPECT_EQ((*fromFrame)["brightness"], 0);
  EXPECT_FALSE(editsForPage(batch(), {}, "p2"));
}

// The editor save replaces the text and sets editedAt, while keeping the page's cost of 0.01.
TEST_F(PageRecords, AnEditorSaveRewritesTheTextUnderTheLock) {
  const auto saved = saveEditedTranscription(batch(), "p1", "corrected", Json{{"lines", Json::array()}});
  EXPECT_EQ(stored().transcription, "corrected");
  EXPECT_TRUE(stored().editedAt);
  EXPECT_EQ(stored().cost, 0.01);
  lockPage(batch(), "p1");  // the save let its lock go: this would wait forever

  // Returns the error text, or an empty string when the save did not throw.
  const auto message = [&](const std::filesystem::path& where, const std::string& page) {
    try {
      saveEditedTranscription(where, page, "x");
    } catch (const util::Error& error) {
      return std::string(error.what());
    }
    return std::string();
  };
  // A missing page, a missing batch and a page id holding a path each give their own message.
  EXPECT_EQ(message(batch(), "p9"), "Transcription p9 not found");
  EXPECT_EQ(message(folder.batch("gone"), "p1"), "Batch gone not found");
  EXPECT_EQ(message(batch(), "../p1"), "Invalid page id \"../p1\"");
}

// A page lock lives with its batch: another working folder's batch of the same name never
// waits for it, and a process started with another user data folder does.
class PageLock : public ::testing::Test {
protected:
  // Both working folders get a batch named b with the same page, p1.
  void SetUp() override {
    for (auto* working : {&first, &second}) working->writePage("b", "p1", {{"transcription", "text"}});
  }
  test::WorkingFolderFixture first, second;
};

// The second lock is requested on another thread while the first is held. Finishing within 30
// seconds shows the two same-named pages use separate locks.
TEST_F(PageLock, ABatchOfTheSameNameElsewhereIsNotHeld) {
  std::optional<platform::FileLock> held = lockPage(first.batch("b"), "p1");
  auto other = std::async(std::launch::async, [&] { return lockPage(second.batch("b"), "p1"); });
  const bool free = other.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  held.reset();  // lets a waiting lock through, so the test ends either way
  EXPECT_TRUE(free) << "waited for the lock of another working folder's batch";
}

// The child sets XDG_DATA_HOME to another folder before locking p1 in the first working folder,
// then signals through heldPipe and waits for a byte on releasePipe. The parent's attempt must
// still be blocked after 300 ms, so the lock follows the batch folder and not the data folder.
TEST_F(PageLock, AnotherProcessWithItsOwnDataFolderIsExcluded) {
  int heldPipe[2], releasePipe[2];
  ASSERT_EQ(::pipe(heldPipe), 0);
  ASSERT_EQ(::pipe(releasePipe), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::setenv("XDG_DATA_HOME", (second.root() / "other-data").c_str(), 1);
    const auto lock = lockPage(first.batch("b"), "p1");
    char byte = 'x';
    // If either pipe call fails, the child exits with 2, which fails the parent's status check.
    if (::write(heldPipe[1], &byte, 1) != 1 || ::read(releasePipe[0], &byte, 1) != 1) ::_exit(2);
    ::_exit(0);
  }
  char byte = 0;
  // Blocks until the child holds the lock, so the parent's attempt always starts after it.
  ASSERT_EQ(::read(heldPipe[0], &byte, 1), 1);
  auto mine = std::async(std::launch::async, [&] { return lockPage(first.batch("b"), "p1"); });
  EXPECT_EQ(mine.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
      << "took a page lock another process holds";
  // The byte lets the child exit, after which the parent's waiting lockPage can succeed and get()
  // returns.
  ASSERT_EQ(::write(releasePipe[1], &byte, 1), 1);
  mine.get();
  int status = 0;
  ::waitpid(child, &status, 0);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// A process killed mid-save leaves ".{name}.{uuid}.tmp" beside the record. Only such leftovers
// of ours go, and a save still under way (its page lock held) is waited for, not cut short.
TEST(HalfWrittenSaves, OnlyOurLeftoversGoAndASaveUnderWayIsWaitedFor) {
  // Three leftovers match the swept pattern: a dot, a .json record name, a lowercase UUID and
  // .tmp. Two are in transcriptions and one is for the manifest at the batch root.
  test::WorkingFolderFixture folder;
  folder.writePage("b", "p1");
  const auto batch = folder.batch("b");
  const std::string uuid = "0f8e2c1a-3b4d-4e5f-8a9b-0c1d2e3f4a5b";
  const auto plant = [](const std::filesystem::path& file) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file) << "{\"fileId\": \"half";
    return file;
  };
  const std::vector<std::filesystem::path> leftovers = {
      plant(batch / "transcriptions" / (".p1.json." + uuid + ".tmp")),
      plant(batch / "transcriptions" / (".p2-page-3.json." + uuid + ".tmp")),
      plant(batch / (".manifest.json." + uuid + ".tmp")),
  };
  const auto oldVersion = plant(batch / "versions" / (".p1_v1.json." + uuid + ".tmp"));
  // A version leftover has no known page, so it is removed only once it is old; this one is aged
  // two hours.
  std::filesystem::last_write_time(oldVersion, std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
  // Each kept name misses the pattern in one way: no UUID, an uppercase UUID, a non-JSON name, no
  // leading dot, a root JSON other than the manifest, or a version leftover that is still young.
  const std::vector<std::filesystem::path> kept = {
      batch / "transcriptions" / "p1.json",
      plant(batch / "transcriptions" / ".p1.json.tmp"),
      plant(batch / "transcriptions" / (".p1.json.0F8E2C1A-3B4D-4E5F-8A9B-0C1D2E3F4A5B.tmp")),
      plant(batch / "transcriptions" / (".notes.txt." + uuid + ".tmp")),
      plant(batch / "transcriptions" / ("p1.json." + uuid + ".tmp")),
      plant(batch / (".config.json." + uuid + ".tmp")),
      plant(batch / "versions" / (".p1_v2.json." + uuid + ".tmp")),  // young: its page is unknown
  };

  // The sweep requires the batch run lock, taken here before it starts.
  const auto runLock = tryLockBatchRun(batch);
  ASSERT_TRUE(runLock);
  // Holding the page lock of p2-page-3 makes that page's leftover belong to a save under way.
  std::optional<platform::FileLock> editorSave = lockBatchPage(batch, "p2-page-3");
  auto sweep = std::async(std::launch::async, [&] { return removeHalfWrittenSaves(batch, *runLock); });
  // After 300 ms the sweep must still be waiting, and p2-page-3's leftover must still be on disk.
  EXPECT_EQ(sweep.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
      << "did not wait for a page save under way";
  EXPECT_TRUE(std::filesystem::exists(leftovers[1]));
  editorSave.reset();
  // Once the lock goes, the sweep finishes and reports 4: the three leftovers plus the
  // two-hour-old version.
  EXPECT_EQ(sweep.get(), 4);

  for (const auto& file : leftovers) EXPECT_FALSE(std::filesystem::exists(file)) << file;
  EXPECT_FALSE(std::filesystem::exists(oldVersion));
  for (const auto& file : kept) EXPECT_TRUE(std::filesystem::exists(file)) << file;
}

}  // namespace
}  // namespace quillmark::storage
