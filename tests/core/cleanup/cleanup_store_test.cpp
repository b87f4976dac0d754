// Stored clean-ups: the two places and which record counts, file names in either case of the
// hash, the refusal for a library removed with its clean-ups, and the per-library listing.

#include "core/cleanup/cleanup_store.hpp"
#include "core/platform/json_file.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>

namespace quillmark::cleanup {
namespace {

namespace fs = std::filesystem;

// kUpperHash differs from kHash only in letter case; tests pass it in to check that file names and
// the loaded docHash come out lower-case while lookups by either form find the same record.
const std::string kHash = "0123456789abcdef0123456789abcdef01234567";
const std::string kUpperHash = "0123456789ABCDEF0123456789ABCDEF01234567";

// Stands in for the library's guard. underLock holds a mutex while the store's work runs and hands
// it the removed flag, so a save or delete gets one answer for the whole write.
class TestGuard : public LibraryGuard {
public:
  void underLock(const std::function<void(bool)>& work) override {
    std::lock_guard lock(mutex_);
    work(removed);
  }
  // Set to true to act as a library removed with its clean-ups. Saves then return false, and
  // deletePageCleanup leaves files in place.
  bool removed = false;

private:
  std::mutex mutex_;
};

// Model, provider and cost are fixed. The hash defaults to the lower-case form.
CleanupRecord record(int page, const std::string& text, const std::string& createdAt, const std::string& hash = kHash) {
  CleanupRecord record;
  record.docHash = hash;
  record.pageNumber = page;
  record.cleanedText = text;
  record.model = "gpt-5.4";
  record.provider = "openai";
  record.createdAt = createdAt;
  record.cost = 0.0125;
  return record;
}

class CleanupStore : public ::testing::Test {
protected:
  // Both places are under the temp folder. inLibrary is optional, and
  // NoCountWithoutTheLibraryFolder resets it.
  CleanupStore() {
    places.inLibrary = folder / "Papers" / "QUILLMARK_CACHE" / "cleanups";
    places.fallback = folder / "work" / "library" / "lib-1" / "cleanups";
  }
  // The listing is kept per library id beyond one call. Dropping it here keeps one test's listing
  // out of the next.
  ~CleanupStore() override { dropCleanupListing(kLibrary); }

  // Collects the store's log lines, so tests can check the fallback message or that nothing was
  // logged.
  bool save(const CleanupRecord& saved) {
    return saveCleanup(guard, places, kLibrary, saved, [this](const std::string& line) { log.push_back(line); });
  }
  // Writes straight to disk, past saveCleanup and the guard. The file name is chosen freely, and
  // the kept listing is not told.
  void writeIn(const fs::path& place, const CleanupRecord& written, const std::string& name) {
    fs::create_directories(place);
    platform::writeJsonFile(place / name, toJson(written));
  }

  const std::string kLibrary = "lib-1";
  testing::TempFolder folder;
  CleanupPlaces places;
  TestGuard guard;
  std::vector<std::string> log;
};

TEST_F(CleanupStore, SavesInTheLibraryUnderALowerCaseNameAndReadsItBack) {
  ASSERT_TRUE(save(record(3, "Cleaned", "2026-12-15T10:00:00.000Z", kUpperHash)));

  // The name uses the lower-case hash although the record was saved with the upper-case one. The
  // fallback folder is not even created when the library write works.
  EXPECT_TRUE(fs::exists(*places.inLibrary / (kHash + "_p3.json")));
  EXPECT_FALSE(fs::exists(places.fallback));
  const auto loaded = loadPageCleanup(places, kUpperHash, 3);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->cleanedText, "Cleaned");
  EXPECT_EQ(loaded->docHash, kHash);
  EXPECT_EQ(loaded->cost, 0.0125);
  EXPECT_EQ(cleanupListing(places, kLibrary), (CleanupListing{{kHash, {3}}}));
  EXPECT_TRUE(log.empty());
}

TEST_F(CleanupStore, FallsBackToTheWorkingFolderWhenTheLibraryCannotBeWritten) {
  fs::create_directories(folder / "Papers");
  // A plain file stands where the cache folder must go, so creating the in-library folder fails
  // and the save takes the fallback with one log line.
  std::ofstream(folder / "Papers" / "QUILLMARK_CACHE") << "a file where the cache folder should be";

  ASSERT_TRUE(save(record(1, "Fallback", "2026-12-15T10:00:00.000Z")));

  EXPECT_TRUE(fs::exists(places.fallback / (kHash + "_p1.json")));
  ASSERT_EQ(log.size(), 1u);
  EXPECT_TRUE(log[0].starts_with("In-library cleanup write failed; falling back to working dir: ")) << log[0];
  EXPECT_EQ(loadPageCleanup(places, kHash, 1)->cleanedText, "Fallback");
}

TEST_F(CleanupStore, TheNewerRecordOfThePlacesCounts) {
  // Page 1: a hand edit in the working folder is newer; page 2: the library's copy is newer;
  // page 3: equal times, the library's copy counts.
  writeIn(*places.inLibrary, record(1, "old", "2026-12-15T10:00:00.000Z"), kHash + "_p1.json");
  writeIn(places.fallback, record(1, "edited", "2026-12-15T11:00:00+00:00"), kHash + "_p1.json");
  writeIn(*places.inLibrary, record(2, "library", "2026-12-15T12:00:00.000Z"), kHash + "_p2.json");
  writeIn(places.fallback, record(2, "stale", "2026-12-15T09:00:00.000Z"), kHash + "_p2.json");
  writeIn(*places.inLibrary, record(3, "library", "2026-12-15T12:00:00.000Z"), kHash + "_p3.json");
  writeIn(places.fallback, record(3, "working", "2026-12-15T12:00:00.000Z"), kHash + "_p3.json");

  // Page 1's newer time is written with an offset rather than Z and still wins.
  EXPECT_EQ(loadPageCleanup(places, kHash, 1)->cleanedText, "edited");
  EXPECT_EQ(loadPageCleanup(places, kHash, 2)->cleanedText, "library");
  EXPECT_EQ(loadPageCleanup(places, kHash, 3)->cleanedText, "library");
  std::vector<std::string> texts;
  // Document loading returns the pages in page order and picks the same winner per page as
  // loadPageCleanup.
  for (const CleanupRecord& page : loadDocumentCleanups(places, kHash)) texts.push_back(page.cleanedText);
  EXPECT_EQ(texts, (std::vector<std::string>{"edited", "library", "library"}));
  // Six files in the two places count as three, one per page.
  EXPECT_EQ(countCleanups(places), 3);
}

TEST_F(CleanupStore, UpperCaseNamesOfEarlierVersionsAreReadListedAndDeleted) {
  writeIn(places.fallback, record(2, "earlier", "2026-01-01T00:00:00.000Z", kUpperHash), kUpperHash + "_p2.json");
  // notes.json does not follow the hash_pN naming, and the p9 file cannot be parsed as JSON.
  std::ofstream(places.fallback / "notes.json") << "{}";
  std::ofstream(places.fallback / (kHash + "_p9.json")) << "{ damaged";

  EXPECT_EQ(loadPageCleanup(places, kHash, 2)->cleanedText, "earlier");
  // The damaged file loads as nothing, yet the listing below still names page 9, so the listing
  // follows file names, not contents.
  EXPECT_FALSE(loadPageCleanup(places, kHash, 9).has_value());
  ASSERT_EQ(loadDocumentCleanups(places, kUpperHash).size(), 1u);
  EXPECT_EQ(cleanupListing(places, kLibrary), (CleanupListing{{kHash, {2, 9}}}));

  // Deleting by the lower-case hash removes the file with the upper-case name.
  deletePageCleanup(guard, places, kLibrary, kHash, 2);

  EXPECT_FALSE(fs::exists(places.fallback / (kUpperHash + "_p2.json")));
  EXPECT_FALSE(loadPageCleanup(places, kHash, 2).has_value());
  // The kept listing drops page 2 without being rebuilt.
  EXPECT_EQ(cleanupListing(places, kLibrary), (CleanupListing{{kHash, {9}}}));
}

TEST_F(CleanupStore, ALibraryRemovedWithItsCleanupsRefusesSavesAndDeletes) {
  ASSERT_TRUE(save(record(1, "kept", "2026-12-15T10:00:00.000Z")));
  guard.removed = true;

  EXPECT_FALSE(save(record(2, "late answer", "2026-12-15T11:00:00.000Z")));
  // Refused as well: page 1 stays on disk.
  deletePageCleanup(guard, places, kLibrary, kHash, 1);

  EXPECT_FALSE(loadPageCleanup(places, kHash, 2).has_value());
  EXPECT_EQ(loadPageCleanup(places, kHash, 1)->cleanedText, "kept");
}

TEST_F(CleanupStore, TheListingIsKeptForTheSessionAndFollowsSavesAndDeletes) {
  // Nothing is on disk yet, so the listing built and kept here is empty.
  EXPECT_TRUE(cleanupListing(places, kLibrary).empty());
  // Written behind the store's back: the kept listing does not see it until it is dropped.
  writeIn(places.fallback, record(5, "other window", "2026-12-15T10:00:00.000Z"), kHash + "_p5.json");
  ASSERT_TRUE(save(record(1, "one", "2026-12-15T10:00:00.000Z")));
  // The save added page 1 to the kept listing. Page 5, written behind its back, is missing.
  EXPECT_EQ(cleanupListing(places, kLibrary), (CleanupListing{{kHash, {1}}}));

  dropCleanupListing(kLibrary);
  // After the drop the listing is read from disk again and finds both files.
  EXPECT_EQ(cleanupListing(places, kLibrary), (CleanupListing{{kHash, {1, 5}}}));
}

TEST_F(CleanupStore, NoCountWithoutTheLibraryFolder) {
  // Without a library folder there is no count at all. The fallback folder alone is not counted.
  places.inLibrary.reset();
  EXPECT_EQ(countCleanups(places), std::nullopt);
}

}  // namespace
}  // namespace quillmark::cleanup
