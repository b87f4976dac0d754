// Adding, re-attaching, renaming and removing libraries, and a registry that cannot be read.

#include "core/library/add_library.hpp"
#include "core/library/build_search_cache.hpp"
#include "core/library/library_access.hpp"
#include "core/library/list_libraries.hpp"
#include "core/library/registry.hpp"
#include "core/library/remove_library.hpp"
#include "core/util/error.hpp"
#include "tests/core/library/library_fixture.hpp"

#include <gmock/gmock.h>

#include <fstream>

namespace quillmark::library {
namespace {

namespace fs = std::filesystem;

class Registry : public testing::LibraryTest {
protected:
  std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // Builds with no progress callback and a stop token that never fires, so the build runs to the
  // end.
  void buildAll(const LibraryFolder& library) { buildSearchCache({work, library, root}, {}, {}); }
};

// The second name is trimmed of its spaces, and lookup by name ignores case, so "parish BOOKS"
// finds it. Adding also creates the cache and cleanups folders inside the library's
// QUILLMARK_CACHE.
TEST_F(Registry, AddedFolderIsListedUnderItsOwnNameOrTheGivenOne) {
  fs::create_directories(temp / "Other");
  const auto first = addLibrary(context(), root);
  const auto second = addLibrary(context(), temp / "Other", std::string("  Parish books "));
  EXPECT_EQ(first.library.name, "Registers");
  EXPECT_EQ(second.library.name, "Parish books");
  EXPECT_TRUE(fs::is_directory(root / "QUILLMARK_CACHE" / "cache"));
  EXPECT_TRUE(fs::is_directory(root / "QUILLMARK_CACHE" / "cleanups"));
  const auto listed = listLibraries(context());
  ASSERT_EQ(listed.size(), 2U);
  EXPECT_EQ(listed[0].id, first.library.id);
  EXPECT_EQ(LibraryAccess(*database).storedFolder(first.library.id), root);
  EXPECT_EQ(findLibraryByIdOrName(listed, "parish BOOKS").id, second.library.id);
  EXPECT_THAT(messages(), ::testing::Contains("info: Added library \"Registers\". Counting files in the background…"));
}

TEST_F(Registry, TheSameFolderTwiceIsRefusedHoweverItIsSpelled) {
  addLibrary(context(), root);
  fs::create_directory_symlink(root, temp / "link");
  // The plain path, the path with a trailing "." and the symlink all resolve to one folder, so
  // each must be refused with the existing library's name.
  for (const fs::path& again : {root, root / ".", temp / "link"}) {
    try {
      addLibrary(context(), again);
      ADD_FAILURE() << again << " was added twice";
    } catch (const util::Error& error) {
      EXPECT_STREQ(error.what(), "This folder is already in the Library as \"Registers\".");
    }
  }
  EXPECT_EQ(listLibraries(context()).size(), 1U);
}

TEST_F(Registry, AnUnreadableRegistryIsAnErrorAndIsNeverOverwritten) {
  fs::create_directories(work / "library");
  // A cut-off JSON document: listing must throw, and adding must fail with a Format error rather
  // than start a fresh registry.
  const std::string damaged = "{\"folders\": [{\"id\": \"a\", \"name\": \"Regis";
  std::ofstream(work / "library" / "folders.json") << damaged;
  EXPECT_THROW(listLibraries(context()), util::Error);
  try {
    addLibrary(context(), root);
    FAIL() << "added over a damaged registry";
  } catch (const util::Error& error) {
    EXPECT_EQ(error.kind(), util::ErrorKind::Format);
    EXPECT_THAT(error.what(), ::testing::HasSubstr("could not be read"));
  }
  // The damaged file is left byte for byte as it was.
  EXPECT_EQ(readFile(work / "library" / "folders.json"), damaged);
}

TEST_F(Registry, RenameSavesATrimmedNameAndRefusesAnEmptyOne) {
  const auto added = addLibrary(context(), root);
  // Surrounding spaces are trimmed from the new name. A name of only spaces, or an unknown id,
  // throws.
  EXPECT_EQ(renameLibrary(context(), added.library.id, "  Gazette 1890 ").name, "Gazette 1890");
  EXPECT_EQ(listLibraries(context()).at(0).name, "Gazette 1890");
  EXPECT_THROW(renameLibrary(context(), added.library.id, "   "), util::Error);
  EXPECT_THROW(renameLibrary(context(), "no-such-id", "Name"), util::Error);
}

TEST_F(Registry, RemovingKeepsWhatIsNotAskedForAndAddingAgainBringsItBack) {
  writePdf("a.pdf", "text");
  const auto added = addLibrary(context(), root);
  buildAll(added.library);
  // A clean-up file, so the check below shows that deleteCleanups removes the whole cleanups
  // folder.
  writeBytes("QUILLMARK_CACHE/cleanups/x_p1.json", "{}");

  // Keeps the search cache and deletes the clean-ups, and the PDFs themselves are left in place.
  removeLibrary(context(), added.library.id, {.deleteSearchCache = false, .deleteCleanups = true});
  EXPECT_TRUE(listLibraries(context()).empty());
  EXPECT_TRUE(fs::exists(root / "QUILLMARK_CACHE" / "index" / "meta.json"));
  EXPECT_FALSE(fs::exists(root / "QUILLMARK_CACHE" / "cleanups"));
  EXPECT_TRUE(fs::exists(root / "a.pdf"));
  // The marker outlives the process: a clean-up still running elsewhere must not write back.
  database.reset();
  database = platform::AppDatabase::Open(temp / "app.db");
  EXPECT_TRUE(LibraryAccess(*database).isDiscarded(added.library.id));

  // Adding the same folder again reattaches it under its old id and clears the marker. The kept
  // record then lets the build skip a.pdf.
  const auto again = addLibrary(context(), root);
  EXPECT_TRUE(again.reattached);
  EXPECT_EQ(again.library.id, added.library.id);
  EXPECT_FALSE(LibraryAccess(*database).isDiscarded(added.library.id));
  EXPECT_EQ(buildSearchCache({work, again.library, root}, {}, {}).progress.skipped, 1);
}

TEST_F(Registry, RemovingWithBothOptionsDeletesTheWholeCacheFolderAndTheFallback) {
  const auto added = addLibrary(context(), root);
  // A fallback cache folder in the working dir, like the one a read-only library gets, must be
  // deleted as well.
  fs::create_directories(work / "library" / added.library.id / "cache");
  removeLibrary(context(), added.library.id, {.deleteSearchCache = true, .deleteCleanups = true});
  EXPECT_FALSE(fs::exists(root / "QUILLMARK_CACHE"));
  EXPECT_FALSE(fs::exists(work / "library" / added.library.id));
  EXPECT_TRUE(fs::is_directory(root));
  // The stored folder is forgotten, but removedIdOf still maps the path to the old id.
  EXPECT_EQ(LibraryAccess(*database).storedFolder(added.library.id), std::nullopt);
  EXPECT_EQ(LibraryAccess(*database).removedIdOf(root), added.library.id);
  EXPECT_THAT(messages(), ::testing::Contains("success: Removed library \"Registers\""));
}

TEST_F(Registry, AMarkerLeftOnARegisteredLibraryIsClearedWhenListed) {
  const auto added = addLibrary(context(), root);
  // A marker left set on a library that is still registered is cleared the next time libraries are
  // listed.
  LibraryAccess(*database).setDiscarded(added.library.id);
  listLibraries(context());
  EXPECT_FALSE(LibraryAccess(*database).isDiscarded(added.library.id));
}

}  // namespace
}  // namespace quillmark::library
