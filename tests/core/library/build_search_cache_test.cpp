// Build search cache over a real folder of PDFs: what is indexed, reused, listed as failed,
// checkpointed and dropped.

#include "core/library/add_library.hpp"
#include "core/library/build_search_cache.hpp"
#include "core/library/doc_hash.hpp"
#include "core/library/document_cache.hpp"
#include "core/library/folder_counts.hpp"
#include "core/library/registry.hpp"
#include "core/library/rescan_library.hpp"
#include "core/library/search_index.hpp"
#include "tests/core/library/library_fixture.hpp"

#include <gmock/gmock.h>

namespace quillmark::library {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Each test fills root with PDFs, registers it with add() and then builds; the registry holds one
// library, so build() and the checks read entry 0.
class BuildSearchCache : public testing::LibraryTest {
protected:
  // Reads the library back from the registry on every call, so each build sees the fileCount or
  // lastIndexedAt the previous build or rescan wrote. A default stop token never fires.
  BuildOutcome build(std::stop_token stop = {}, std::function<void(const LibraryProgress&)> progress = {}) {
    const auto library = readRegistry(work).at(0);
    return buildSearchCache({work, library, root}, {std::move(progress), context().log}, std::move(stop));
  }

  // value() is called without a check, so the library's index file must be readable when this
  // runs.
  std::vector<std::string> indexedPaths() {
    std::vector<std::string> paths;
    const auto entries = readIndexFile(root);
    for (const auto& [hash, entry] : entries.value()) paths.push_back(entry.relativePath);
    return paths;
  }

  void add() { addLibrary(context(), root); }
};

// Turns recentFailures into "path: reason" strings so one matcher can check paths and messages
// together.
std::vector<std::string> reasons(const LibraryProgress& progress) {
  std::vector<std::string> listed;
  for (const auto& failure : progress.recentFailures) listed.push_back(failure.relativePath + ": " + failure.reason);
  return listed;
}

// Of the nine files, the hidden file, anything under the dot-folder and the .bak.pdf copy are
// never scanned, and the two spellings of notes count once. That leaves 5 scanned: gazette and
// notes are built, and empty, locked and huge fail.
TEST_F(BuildSearchCache, IndexesEveryReadablePdfAndListsTheRest) {
  writePdf("1890/June/gazette.pdf", "Harrington Street");
  writePdf("1890/notes.PDF", "Notes");
  writePdf("1890/NOTES.pdf", "the same name again");  // one document with notes.PDF
  writePdf(".hidden.pdf", "never read");
  writePdf(".trash/old.pdf", "never read");
  writePdf("1890/gazette.bak.pdf", "a write-back backup");
  writeBytes("empty.pdf", "");
  writeBytes("locked.pdf", quillmark::testing::textPdf({{.content = "BT ET"}}, {.encrypted = true}));
  // A sparse file reports its full 101 MiB size without taking that much disk, which is enough to
  // reach the size limit.
  quillmark::testing::makeSparseFile((root / "huge.pdf").string(), 101LL * 1024 * 1024);
  add();

  const auto outcome = build();
  EXPECT_FALSE(outcome.cancelled);
  EXPECT_EQ(outcome.progress.phase, ProgressPhase::Done);
  EXPECT_EQ(outcome.progress.scanned, 5);
  EXPECT_EQ(outcome.progress.built, 2);
  EXPECT_EQ(outcome.progress.failed, 3);
  EXPECT_THAT(reasons(outcome.progress),
              UnorderedElementsAre("empty.pdf: The file is empty", "locked.pdf: The PDF is password-protected",
                                   "huge.pdf: Too large (101.0 MB)"));
  // Which spelling of notes is kept is not pinned down, so only its folder is checked.
  EXPECT_THAT(indexedPaths(), UnorderedElementsAre("1890/June/gazette.pdf", ::testing::StartsWith("1890/")));

  // Folder counts include subfolders: 1890 holds notes and June's gazette, so 2, and the root
  // holds all 5.
  const auto counts = readFolderCounts(root).value();
  EXPECT_TRUE(counts.complete);
  EXPECT_EQ(counts.counts.at(""), 5);
  EXPECT_EQ(counts.counts.at("1890"), 2);
  EXPECT_EQ(counts.counts.at("1890/June"), 1);

  const auto library = readRegistry(work).at(0);
  EXPECT_EQ(library.fileCount, 5);
  EXPECT_TRUE(library.lastIndexedAt.has_value());
  // Records are keyed by docHashOf of the relative path, and the extracted text ends each line
  // with a break.
  const auto record = readDocumentText({work, library.id, root}, docHashOf("1890/June/gazette.pdf")).value();
  ASSERT_EQ(record.pages.size(), 1U);
  EXPECT_EQ(record.pages[0].text, "Harrington Street\n");
  EXPECT_THAT(messages(), ::testing::Contains("success: Indexed \"Registers\": 2 built, 0 cached, 3 failed"));
}

TEST_F(BuildSearchCache, RebuildOpensOnlyChangedFilesAndDropsVanishedOnes) {
  writePdf("a.pdf", "first");
  writePdf("b.pdf", "second");
  writePdf("c.pdf", "third");
  add();
  ASSERT_EQ(build().progress.built, 3);

  // A second build with nothing changed reads no PDF: all 3 are skipped as cached.
  const auto same = build().progress;
  EXPECT_EQ(same.built, 0);
  EXPECT_EQ(same.skipped, 3);

  writePdf("a.pdf", "first, corrected and longer");  // a new size
  std::filesystem::remove(root / "b.pdf");
  std::filesystem::rename(root / "c.pdf", root / "renamed.pdf");
  // a.pdf has a new size and is read again, and b.pdf is gone. Records are keyed by path, so
  // renamed.pdf is built as a new document and nothing is reused.
  const auto changed = build().progress;
  EXPECT_EQ(changed.built, 2);  // a.pdf again, renamed.pdf as a new document
  EXPECT_EQ(changed.skipped, 0);
  // The vanished paths b.pdf and c.pdf are dropped from the index.
  EXPECT_THAT(indexedPaths(), UnorderedElementsAre("a.pdf", "renamed.pdf"));
  const auto library = readRegistry(work).at(0);
  EXPECT_EQ(readDocumentText({work, library.id, root}, docHashOf("a.pdf"))->pages.at(0).text,
            "first, corrected and longer\n");
}

TEST_F(BuildSearchCache, RescanTakesVanishedPdfsOutOfTheIndexWithoutReadingAny) {
  writePdf("a.pdf", "first");
  writePdf("1890/b.pdf", "second");
  writePdf("1890/c.pdf", "third");
  add();
  ASSERT_EQ(build().progress.built, 3);

  std::filesystem::remove(root / "1890/b.pdf");
  std::filesystem::rename(root / "1890/c.pdf", root / "1890/d.pdf");
  const auto library = readRegistry(work).at(0);
  // A rescan counts the files and removes index entries for paths that are gone, without opening
  // any PDF; the 2 are a.pdf and 1890/d.pdf.
  const auto outcome = countLibrary(context(), library, root, CountReason::Rescan, {}, {});
  EXPECT_EQ(outcome.count, 2);
  // d.pdf is a new document: the next build reads it.
  EXPECT_THAT(indexedPaths(), UnorderedElementsAre("a.pdf"));
  EXPECT_EQ(readRegistry(work).at(0).fileCount, 2);
  EXPECT_THAT(messages(), ::testing::Contains("success: Rescanned \"Registers\": 2 PDFs"));

  // The following build reads only d.pdf, and a.pdf is still cached.
  const auto rebuilt = build().progress;
  EXPECT_EQ(rebuilt.built, 1);
  EXPECT_EQ(rebuilt.skipped, 1);
  EXPECT_THAT(indexedPaths(), UnorderedElementsAre("a.pdf", "1890/d.pdf"));
}

TEST_F(BuildSearchCache, RecordsCachedWithoutAnIndexAreReusedAndIndexed) {
  writePdf("a.pdf", "first");
  writePdf("b.pdf", "second");
  add();
  build();
  // Deleting the index metadata leaves the per-document records in place, so the next build
  // rebuilds the index from them without reopening any PDF.
  std::filesystem::remove(root / "QUILLMARK_CACHE" / "index" / "meta.json");
  const auto again = build().progress;
  EXPECT_EQ(again.built, 0);
  EXPECT_EQ(again.skipped, 2);
  EXPECT_THAT(indexedPaths(), UnorderedElementsAre("a.pdf", "b.pdf"));
}

TEST_F(BuildSearchCache, ACancelledBuildIsKeptAsAPartialIndex) {
  for (int i = 0; i < 40; ++i) writePdf("page-" + std::to_string(i) + ".pdf", "text " + std::to_string(i));
  add();
  std::stop_source stop;
  // Stop is requested from the progress callback once 5 files are scanned, so cancellation lands
  // mid-build rather than before it starts.
  const auto outcome = build(stop.get_token(), [&](const LibraryProgress& progress) {
    if (progress.scanned >= 5) stop.request_stop();
  });
  EXPECT_TRUE(outcome.cancelled);
  EXPECT_LT(outcome.progress.scanned, 40);
  const auto counts = readFolderCounts(root).value();
  // A cancelled build marks the counts incomplete and leaves lastIndexedAt unset, yet keeps what
  // it had indexed.
  EXPECT_FALSE(counts.complete);
  EXPECT_GE(readIndexFile(root)->size(), 1U);
  EXPECT_FALSE(readRegistry(work).at(0).lastIndexedAt.has_value());
  EXPECT_THAT(messages(), ::testing::Contains("info: Cancelled indexing of \"Registers\""));

  // The follow-up build scans all 40: files indexed before the stop are skipped and the rest are
  // built.
  const auto finished = build().progress;
  EXPECT_EQ(finished.scanned, 40);
  EXPECT_EQ(finished.built + finished.skipped, 40);
  EXPECT_TRUE(readFolderCounts(root)->complete);
}

TEST_F(BuildSearchCache, AReadOnlyLibraryKeepsItsRecordsInTheWorkingFolder) {
  writePdf("a.pdf", "first");
  add();
  // A file where the cache folder would go: every write inside the library fails.
  std::filesystem::remove_all(root / "QUILLMARK_CACHE");
  writeBytes("QUILLMARK_CACHE", "not a folder");
  const auto outcome = build();
  EXPECT_EQ(outcome.progress.built, 1);
  const auto library = readRegistry(work).at(0);
  // The record goes to work/library/<id>/cache/<hash>.json and is still found by readDocumentText
  // with the same arguments.
  EXPECT_TRUE(std::filesystem::exists(work / "library" / library.id / "cache" / (docHashOf("a.pdf") + ".json")));
  EXPECT_EQ(readDocumentText({work, library.id, root}, docHashOf("a.pdf"))->pages.at(0).text, "first\n");
  const auto logged = messages();
  // Exactly one fallback message is logged for the build.
  EXPECT_EQ(std::count_if(logged.begin(), logged.end(),
                          [](const std::string& line) { return line.find("falling back to working dir") != std::string::npos; }),
            1);
}

}  // namespace
}  // namespace quillmark::library
