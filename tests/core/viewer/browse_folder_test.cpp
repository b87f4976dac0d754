// A browser folder listed as it streams: subfolders first in natural order, the folder's own PDFs
// in batches, then their pages with text from the index or the cached texts; and the clean-up
// tallies of its subfolders.

#include "core/library/doc_hash.hpp"
#include "core/library/document_cache.hpp"
#include "core/library/pdf_walk.hpp"
#include "core/util/error.hpp"
#include "core/viewer/browse_folder.hpp"
#include "core/viewer/cleanup_status.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace quillmark::viewer {
namespace {

namespace fs = std::filesystem;
using testing::TempFolder;

// Writes only a PDF header; the listing tests look at names and paths, so the files need not be
// full documents.
void touch(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::ofstream(path) << "%PDF-1.4";
}

// Records what the three browse callbacks deliver: subfolder paths, the size of each file batch,
// the files themselves, page counts by document hash, and the latest progress.
struct Heard {
  std::vector<std::string> subfolders;
  std::vector<std::size_t> batches;
  std::vector<BrowseFile> files;
  std::map<std::string, std::optional<int>> counts;
  std::int64_t lastDone = 0;
  bool finished = false;
};

Heard browse(const BrowseRequest& request) {
  Heard heard;
  browseFolder(request, {[&](const auto& subfolders) {
                           for (const auto& folder : subfolders) heard.subfolders.push_back(folder.subpath);
                         },
                         [&](const auto& files, std::int64_t, bool finished) {
                           heard.batches.push_back(files.size());
                           heard.files.insert(heard.files.end(), files.begin(), files.end());
                           // Each batch overwrites the flag, so what remains is the flag from the
                           // last batch.
                           heard.finished = finished;
                         },
                         [&](const auto& counts, std::int64_t done, std::int64_t) {
                           // A hash reported twice keeps its later count.
                           for (const auto& count : counts) heard.counts[count.docHash] = count.textPages;
                           heard.lastDone = done;
                         }});
  return heard;
}

TEST(BrowseFolder, StreamsSubfoldersFilesAndPageCounts) {
  const TempFolder work;
  const fs::path root = work / "Gazette";
  // 130 plain issues are expected in the listing; the ".bak.pdf" copy and the dot-file must be
  // left out, since exactly 130 files are expected.
  for (int i = 0; i < 130; ++i) touch(root / "1890" / ("Issue " + std::to_string(i) + ".pdf"));
  touch(root / "1890" / "Issue 1.bak.pdf");
  touch(root / "1890" / ".hidden.pdf");
  for (const char* name : {"June 10", "June 9", ".git"}) fs::create_directories(root / "1890" / name);
  touch(root / "1890" / "June 9" / "Deep.pdf");

  // One file cached and indexed as it is now, one cached only as a record.
  BrowseRequest request{root, "1890", {work.path(), "lib", root}, {}, library::FolderCounts{{{"1890/June 9", 1}}, "", true}};
  const auto stats = [&](const std::string& name) {
    const fs::path file = root / "1890" / name;
    // Size and modification time in milliseconds are what the index entry must match to count as
    // current for the file on disk.
    return std::pair{static_cast<std::int64_t>(fs::file_size(file)), library::modificationTimeMs(fs::last_write_time(file))};
  };
  const auto [size0, time0] = stats("Issue 0.pdf");
  const std::string hash0 = library::docHashOf("1890/Issue 0.pdf");
  library::IndexEntries entries;
  // An index entry recording 3 text pages; the count for Issue 0 must come from it.
  entries[hash0] = library::IndexEntry{hash0, "Issue 0.pdf", "1890/Issue 0.pdf", size0, time0, 3};
  auto index = std::make_shared<library::LibraryIndex>(entries);
  request.index = [index] { return index; };
  library::DocumentText record{library::docHashOf("1890/Issue 7.pdf"), "Issue 7.pdf", "1890/Issue 7.pdf", 8, 0, "", {}};
  // One page has text, while the other holds only a space, so the cached record gives a count of
  // 1. Issue 8 has neither an index entry nor a record, so its count is empty.
  record.pages = {{1, 612, 792, "text", std::nullopt}, {2, 612, 792, " ", std::nullopt}};
  library::writeDocumentText(request.cache, record);

  const Heard heard = browse(request);
  // Natural order puts "June 9" before "June 10", since 9 is less than 10; ".git" is not listed.
  EXPECT_EQ(heard.subfolders, (std::vector<std::string>{"1890/June 9", "1890/June 10"}));
  // The 130 files arrive in batches of at most 64: 64, 64, then 2.
  EXPECT_EQ(heard.batches, (std::vector<std::size_t>{64, 64, 2}));
  EXPECT_TRUE(heard.finished);
  ASSERT_EQ(heard.files.size(), 130U);
  EXPECT_EQ(heard.files[0].docHash, library::docHashOf(heard.files[0].relativePath));
  EXPECT_EQ(heard.lastDone, 130);
  ASSERT_EQ(heard.counts.size(), 130U);
  EXPECT_EQ(heard.counts.at(library::docHashOf("1890/Issue 0.pdf")), 3);
  EXPECT_EQ(heard.counts.at(library::docHashOf("1890/Issue 7.pdf")), 1);
  EXPECT_EQ(heard.counts.at(library::docHashOf("1890/Issue 8.pdf")), std::nullopt);
  EXPECT_EQ(listBrowseSubfolders(request)[0].pdfCount, 1);
}

TEST(BrowseFolder, RefusesFoldersOutsideTheLibraryAndMissingOnes) {
  const TempFolder work;
  fs::create_directories(work / "lib" / "a");
  // Each path is refused: a missing folder, a climb out of the library, "a/.." (which would land
  // back on the root), an absolute path, and an empty segment.
  for (const std::string subpath : {"missing", "../lib", "a/..", "/etc", "a//b"}) {
    const BrowseRequest request{work / "lib", subpath, {}, {}, {}};
    try {
      listBrowseSubfolders(request);
      ADD_FAILURE() << subpath;
    } catch (const util::Error& error) {
      // The message repeats the requested path exactly as given.
      EXPECT_EQ(std::string(error.what()), "Folder \"" + subpath + "\" not found in library.");
    }
  }
}

TEST(BrowseFolder, TheRootLeavesOutTheCacheFolderAndAnEmptyFolderStillEnds) {
  const TempFolder work;
  fs::create_directories(work / "lib" / "QUILLMARK_CACHE");
  // An empty subpath means the library root, where the cache folder is hidden. A folder with
  // nothing in it must still send its final batch, marked as finished.
  const Heard heard = browse({work / "lib", "", {}, {}, {}});
  EXPECT_TRUE(heard.subfolders.empty());
  EXPECT_TRUE(heard.finished);
  EXPECT_EQ(heard.lastDone, 0);
}

TEST(CleanupTallies, CountEveryDocumentBelowEachSubfolder) {
  const auto entry = [](const std::string& path, int pages) {
    return std::pair{library::docHashOf(path), library::IndexEntry{library::docHashOf(path), "", path, 0, 0, pages}};
  };
  const library::IndexEntries entries{entry("1890/a.pdf", 2), entry("1890/June/b.pdf", 3), entry("1890/c.pdf", 4),
                                      entry("1890/d.pdf", 1), entry("1891/e.pdf", 1), entry("top.pdf", 1)};
  // A document counts as cleaned when the listing covers all of its pages. In 1890, a (2 of 2) and
  // b (3 of 3) are cleaned, c (1 of 4) is partly cleaned, and d is unlisted, so 4 documents are
  // counted. top.pdf sits at the root, so it is not a subfolder.
  const library::CleanupListing listing{{library::docHashOf("1890/a.pdf"), {1, 2}},
                                        {library::docHashOf("1890/June/b.pdf"), {1, 2, 3}},
                                        {library::docHashOf("1890/c.pdf"), {2}},
                                        {library::docHashOf("top.pdf"), {1}}};
  const auto root = tallySubfolderCleanups(entries, listing, "");
  EXPECT_EQ(root.at("1890").cleaned, 2);
  EXPECT_EQ(root.at("1890").partly, 1);
  EXPECT_EQ(root.at("1890").counted, 4);
  EXPECT_EQ(root.at("1891").cleaned, 0);
  EXPECT_EQ(root.count("top.pdf"), 0U);
  // Tallied from inside 1890, only the June subfolder remains, holding b, which is cleaned.
  const auto inside = tallySubfolderCleanups(entries, listing, "1890");
  EXPECT_EQ(inside.size(), 1U);
  EXPECT_EQ(inside.at("June").cleaned, 1);
}

}  // namespace
}  // namespace quillmark::viewer
