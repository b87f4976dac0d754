// Clean-ups of a registered library: where they land, and the refusal after the library was
// removed together with its clean-ups, until the folder is added again.

#include "core/cleanup/clean_page.hpp"
#include "core/cleanup/library_cleanups.hpp"
#include "core/cleanup/removed_library_error.hpp"
#include "core/library/add_library.hpp"
#include "core/library/remove_library.hpp"
#include "core/platform/json_file.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

namespace quillmark::cleanup {
namespace {

namespace fs = std::filesystem;

const std::string kHash = "00112233445566778899aabbccddeeff00112233";

// Each page gets its own text so a loaded record shows which page it came from.
CleanupRecord pageRecord(int page) {
  CleanupRecord record;
  record.docHash = kHash;
  record.pageNumber = page;
  record.cleanedText = "Cleaned page " + std::to_string(page);
  record.model = "gpt-5.4";
  record.provider = "openai";
  record.createdAt = "2026-12-15T10:00:00.000Z";
  return record;
}

class RegisteredLibrary : public ::testing::Test {
protected:
  // Both folders exist before addLibrary registers root. The returned id names where the fallback
  // clean-ups go and keys the kept listing.
  RegisteredLibrary() : work(temp / "work"), root(temp / "Registers") {
    fs::create_directories(work);
    fs::create_directories(root);
    database = platform::AppDatabase::Open(temp / "app.db");
    id = library::addLibrary(context(), root).library.id;
  }
  // The listing is kept per id, so it is dropped to keep tests apart.
  ~RegisteredLibrary() override { dropCleanupListing(id); }

  library::LibraryContext context() { return {work, *database, {}}; }
  // A fresh LibraryCleanups per save serves as guard, places and log. A removal or re-add between
  // saves is therefore seen by the next one.
  bool save(int page) {
    LibraryCleanups cleanups(context(), id);
    return saveCleanup(cleanups, cleanups.places(), id, pageRecord(page), cleanups.log());
  }

  testing::TempFolder temp;
  fs::path work;
  fs::path root;
  std::unique_ptr<platform::AppDatabase> database;
  std::string id;
};

TEST_F(RegisteredLibrary, CleanupsLandInTheLibraryFolderElseInTheWorkingFolder) {
  ASSERT_TRUE(save(1));
  // While root exists, the clean-up lands in its cache folder.
  EXPECT_TRUE(fs::exists(root / "QUILLMARK_CACHE" / "cleanups" / (kHash + "_p1.json")));

  fs::remove_all(root);  // the drive is gone: the working folder keeps the next one
  ASSERT_TRUE(save(2));
  // With root gone, the same id's folder under work takes the record.
  EXPECT_TRUE(fs::exists(work / "library" / id / "cleanups" / (kHash + "_p2.json")));
  // Places from a new LibraryCleanups include the fallback, so the record is found there.
  const auto loaded = loadPageCleanup(LibraryCleanups(context(), id).places(), kHash, 2);
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(loaded->cleanedText, "Cleaned page 2");
}

TEST_F(RegisteredLibrary, RemovedWithItsCleanupsRefusesThemUntilAddedAgain) {
  ASSERT_TRUE(save(1));
  library::removeLibrary(context(), id, {.deleteCleanups = true});

  EXPECT_FALSE(save(2));
  LibraryCleanups cleanups(context(), id);
  LibraryPageRequest request;
  request.cleanup.ocrText = "Some text";
  request.cleanup.mode = "text";
  // The check reports removed, so the page is refused with RemovedLibraryError rather than being
  // sent.
  EXPECT_THROW(cleanLibraryPage([&cleanups] { return cleanups.isRemoved(); }, request), RemovedLibraryError);

  // Adding the same folder again gives back the same id, and saves are accepted again.
  ASSERT_EQ(library::addLibrary(context(), root).library.id, id);
  EXPECT_TRUE(save(2));
}

TEST_F(RegisteredLibrary, RemovingAndAddingAgainForgetTheListingOfCleanedPages) {
  ASSERT_TRUE(save(1));
  EXPECT_EQ(cleanupListing(LibraryCleanups(context(), id).places(), id), (CleanupListing{{kHash, {1}}}));

  library::removeLibrary(context(), id, {.deleteCleanups = true});
  // Removal empties the listing, since page 1 was deleted with the library.
  EXPECT_TRUE(cleanupListing(LibraryCleanups(context(), id).places(), id).empty());

  // Meanwhile a copy of the library elsewhere wrote a clean-up into the folder.
  fs::create_directories(root / "QUILLMARK_CACHE" / "cleanups");
  // Written straight into the folder, past the store.
  platform::writeJsonFile(root / "QUILLMARK_CACHE" / "cleanups" / (kHash + "_p4.json"), toJson(pageRecord(4)));
  ASSERT_EQ(library::addLibrary(context(), root).library.id, id);
  // Only page 4 shows: re-adding made the listing read the folder afresh.
  EXPECT_EQ(cleanupListing(LibraryCleanups(context(), id).places(), id), (CleanupListing{{kHash, {4}}}));
}

}  // namespace
}  // namespace quillmark::cleanup
