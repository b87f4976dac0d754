// Library search runs over real PDFs in a registered library: which documents a run reads (a
// whole index, a partial one, none), what it finds in text layers and clean-ups, the scope and
// permission rules, stopping, and the stored results read back in each order.

#include "core/cleanup/cleanup_store.hpp"
#include "core/cleanup/library_cleanups.hpp"
#include "core/library/add_library.hpp"
#include "core/library/build_search_cache.hpp"
#include "core/library/doc_hash.hpp"
#include "core/library/folder_counts.hpp"
#include "core/search/run/file_name_key.hpp"
#include "core/search/run/search_run.hpp"
#include "core/search/run/search_session.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/text_pdf.hpp"

#include <gtest/gtest.h>

#include <condition_variable>
#include <fstream>
#include <mutex>
#include <set>

namespace quillmark::search {
namespace {

namespace fs = std::filesystem;
using quillmark::testing::drawText;
using quillmark::testing::textPdf;

// "1890/a.pdf:1:ocr": where a result was found.
std::string describe(const LibrarySearchResult& result) {
  return result.document.relativePath + ":" + std::to_string(result.pageNumber) + ":" + sourceName(result.source);
}

class LibrarySearch : public ::testing::Test {
protected:
  LibrarySearch() : work(temp / "work") {
    fs::create_directories(work);
    database = platform::AppDatabase::Open(temp / "app.db");
  }

  library::LibraryContext context() {
    return {work, *database, [this](const processing::LogEntry& entry) {
              const std::lock_guard lock(mutex);
              messages.push_back(entry.level + ": " + entry.message);
            }};
  }

  // A library folder `name` with the PDFs given as path -> texts of its pages.
  library::LibraryFolder addLibrary(const std::string& name, const std::map<std::string, std::vector<std::string>>& pdfs) {
    const fs::path root = temp / name;
    fs::create_directories(root);
    for (const auto& [path, pages] : pdfs) writePdf(root / path, pages);
    return library::addLibrary(context(), root).library;
  }

  static void writePdf(const fs::path& path, const std::vector<std::string>& pages) {
    std::vector<quillmark::testing::TextPdfPage> drawn;
    for (const auto& text : pages) drawn.push_back({.width = 600, .height = 800, .content = drawText(72, 700, text, true)});
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << textPdf(drawn);
  }

  struct Found {
    std::vector<std::string> results;  // describe(), sorted
    std::vector<SearchProgress> progress;
    SearchOutcome outcome;
  };

  Found search(const std::string& query, const SearchScopeChoice& scope = {}, std::stop_source stop = {},
               std::function<void(const SearchProgress&)> onProgress = {}) {
    Found found;
    std::mutex lock;
    const SearchListener listener{[&](std::vector<PageHits>&& hits, const SearchProgress& progress) {
                                    const std::lock_guard guard(lock);
                                    for (const auto& page : hits) {
                                      for (const auto& result : resultsOf(page)) found.results.push_back(describe(result));
                                    }
                                    found.progress.push_back(progress);
                                    if (onProgress) onProgress(progress);
                                  },
                                  context().log};
    found.outcome = runLibrarySearch(context(), librarySearchRequest(context(), query, scope), listener, stop.get_token());
    std::sort(found.results.begin(), found.results.end());
    return found;
  }

  void saveCleanup(const library::LibraryFolder& folder, const std::string& path, int page, const std::string& text) {
    cleanup::LibraryCleanups cleanups(context(), folder.id);
    cleanup::CleanupRecord record;
    record.docHash = library::docHashOf(path);
    record.pageNumber = page;
    record.cleanedText = text;
    record.createdAt = "2026-12-15T10:00:00.000Z";
    ASSERT_TRUE(cleanup::saveCleanup(cleanups, cleanups.places(), folder.id, record, {}));
  }

  void build(const library::LibraryFolder& folder) {
    library::buildSearchCache({work, folder, temp / folder.name}, {}, {});
  }

  std::vector<std::string> logged() {
    const std::lock_guard guard(mutex);
    return messages;
  }

  quillmark::testing::TempFolder temp;
  fs::path work;
  std::unique_ptr<platform::AppDatabase> database;
  std::mutex mutex;
  std::vector<std::string> messages;
};

TEST_F(LibrarySearch, AnUnindexedLibraryIsWalkedAndWhatItExtractsIsCachedForTheNextSearch) {
  addLibrary("Registers", {{"1890/a.pdf", {"The county court met", "nothing here"}},
                                               {"b.pdf", {"Harrington at the Conty court"}}});
  const auto first = search("\"county~ court\"~2");
  EXPECT_EQ(first.results, (std::vector<std::string>{"1890/a.pdf:1:ocr", "b.pdf:1:ocr"}));
  // The walk's total grows with it and is final once the walk has ended.
  ASSERT_FALSE(first.progress.empty());
  EXPECT_TRUE(first.progress.back().totalIsFinal);
  EXPECT_EQ(first.progress.back().totalDocs, 2);
  EXPECT_EQ(first.progress.back().phase, SearchPhase::Scan);
  EXPECT_FALSE(first.outcome.stopped);

  // The texts were cached: a PDF spoiled since is no longer read.
  std::ofstream(temp / "Registers" / "b.pdf", std::ios::trunc) << "not a pdf";
  EXPECT_EQ(search("Harrington").results, (std::vector<std::string>{"b.pdf:1:ocr"}));
  EXPECT_TRUE(fs::exists(temp / "Registers" / "QUILLMARK_CACHE" / "cache" / (library::docHashOf("b.pdf") + ".json")));
  EXPECT_EQ(logged().back(), "info: Found 1 result for \"Harrington\" in \"Registers\"");
}

TEST_F(LibrarySearch, AWholeIndexListsTheDocumentsAndAPartialOneIsWalked) {
  const auto folder = addLibrary("Registers", {{"old.pdf", {"Maloney was here"}}});
  build(folder);
  writePdf(temp / "Registers" / "new.pdf", {"Maloney again"});

  // A whole index is trusted: the PDF added since the build is not searched until the next.
  const auto indexed = search("maloney");
  EXPECT_EQ(indexed.results, (std::vector<std::string>{"old.pdf:1:ocr"}));
  EXPECT_TRUE(indexed.progress.back().totalIsFinal);

  // A build that was cancelled leaves the index partial: the disk is walked for the rest.
  auto counts = library::readFolderCounts(temp / "Registers");
  ASSERT_TRUE(counts.has_value());
  counts->complete = false;
  library::writeFolderCounts(temp / "Registers", *counts);
  EXPECT_EQ(search("maloney").results, (std::vector<std::string>{"new.pdf:1:ocr", "old.pdf:1:ocr"}));
}

TEST_F(LibrarySearch, ACleanedPageGivesItsOwnResultsBesideTheTextLayers) {
  const auto folder = addLibrary("Papers", {{"p.pdf", {"Hamngton of Cork", "page two"}}});
  saveCleanup(folder, "p.pdf", 1, "Harrington of Cork, and Harrington's son");

  EXPECT_EQ(search("harrington~").results,
            (std::vector<std::string>{"p.pdf:1:cleanup", "p.pdf:1:cleanup", "p.pdf:1:ocr"}));
  cleanup::dropCleanupListing(folder.id);
}

TEST_F(LibrarySearch, SubfoldersAndPermissionsDecideWhatIsSearched) {
  addLibrary("Registers", {{"1890/June/a.pdf", {"Jensen"}},
                                                  {"1890/b.pdf", {"Jensen"}},
                                                  {"1891/c.pdf", {"Jensen"}}});
  const auto gone = addLibrary("Gone", {{"d.pdf", {"Jensen"}}});

  // A subfolder inside another chosen one is not searched twice.
  EXPECT_EQ(search("jensen", {{"Registers"}, {{"Registers", {"/1890/", "1890/June"}}}}).results,
            (std::vector<std::string>{"1890/June/a.pdf:1:ocr", "1890/b.pdf:1:ocr"}));

  fs::rename(temp / "Gone", temp / "Moved");  // the drive is not attached
  EXPECT_EQ(search("jensen").results.size(), 3u);
  const auto messages = logged();
  EXPECT_EQ(std::count(messages.begin(), messages.end(), "warning: Permission needed to read \"Gone\". Skipped."), 1);
  const auto alone = search("jensen", {{gone.id}, {}});
  EXPECT_TRUE(alone.outcome.permissionDenied);
  EXPECT_TRUE(alone.results.empty());
}

TEST_F(LibrarySearch, StoppingEndsTheRunBetweenDocuments) {
  std::map<std::string, std::vector<std::string>> pdfs;
  for (int i = 0; i < 40; ++i) pdfs["doc" + std::to_string(i) + ".pdf"] = {"Carter"};
  addLibrary("Many", pdfs);
  // Stopped before it began: progress is only reported every 100 ms, so a stop asked for on the
  // first report could come after a fast machine has read all forty.
  std::stop_source stop;
  stop.request_stop();
  const auto found = search("carter", {}, stop, [](const SearchProgress&) {});
  EXPECT_TRUE(found.outcome.stopped);
  EXPECT_LT(found.results.size(), 40u);
  EXPECT_TRUE(logged().back().find("(search stopped early)") != std::string::npos) << logged().back();
}

TEST(FileNameKey, NumbersByValueAccentsAndCaseIgnored) {
  EXPECT_LT(fileNameKey("Issue 2.pdf"), fileNameKey("Issue 10.pdf"));
  EXPECT_EQ(fileNameKey("Émile.pdf"), fileNameKey("emile.pdf"));
  EXPECT_LT(fileNameKey("émile.pdf"), fileNameKey("Fabre.pdf"));
  // Numbers of twelve digits or more compare as they stand.
  EXPECT_EQ(fileNameKey("x1234567890123"), "x1234567890123");
}

// The stored results read back in each order, through a session over a real library.
class StoredResults : public LibrarySearch {
protected:
  void runToEnd(SearchSession& session, const std::string& query) {
    session.start(librarySearchRequest(context(), query, {}));
    std::unique_lock lock(stateMutex);
    done.wait(lock, [&] { return finished; });
  }

  std::mutex stateMutex;
  std::condition_variable done;
  bool finished = false;
  SearchSession::StateListener listener = [this](const SearchState* state) {
    const std::lock_guard lock(stateMutex);
    finished = state && !state->isSearching;
    done.notify_all();
  };
};

std::vector<std::string> rowNames(const ResultRowPage& page) {
  std::vector<std::string> names;
  for (const auto& row : page.rows) {
    names.push_back(row.document.fileName + ":" + std::to_string(row.pageNumber) + ":" + sourceName(row.source) +
                    ":" + std::to_string(row.matchStart));
  }
  return names;
}

TEST_F(StoredResults, RowsComeBackWithSnippetsInEveryOrder) {
  const auto folder = addLibrary("Papers", {{"Issue 10.pdf", {"Carter", "Carter and Carter"}},
                                            {"Issue 2.pdf", {"x", "the Carter"}},
                                            {"Émile.pdf", {"Carter"}}});
  saveCleanup(folder, "Issue 2.pdf", 2, "Carter");

  SearchSession session(context(), listener);
  runToEnd(session, "carter");
  ASSERT_EQ(session.state()->resultCount, 6);

  const auto byName = session.rows(0, 100, {SortKey::FileName, false});
  EXPECT_EQ(rowNames(byName), (std::vector<std::string>{"Émile.pdf:1:ocr:0", "Issue 2.pdf:2:cleanup:0",
                                                        "Issue 2.pdf:2:ocr:4", "Issue 10.pdf:1:ocr:0",
                                                        "Issue 10.pdf:2:ocr:0", "Issue 10.pdf:2:ocr:11"}));
  EXPECT_EQ(byName.rows[2].context, "the ⟦Carter⟧ ");
  EXPECT_EQ(byName.rows[2].matchLength, 6u);
  EXPECT_EQ(byName.rows[2].pageWidth, 600);

  const auto byPage = session.rows(0, 100, {SortKey::PageNumber, false});
  EXPECT_EQ(rowNames(byPage), (std::vector<std::string>{"Émile.pdf:1:ocr:0", "Issue 10.pdf:1:ocr:0",
                                                        "Issue 2.pdf:2:cleanup:0", "Issue 2.pdf:2:ocr:4",
                                                        "Issue 10.pdf:2:ocr:0", "Issue 10.pdf:2:ocr:11"}));
  // Descending is the whole order reversed; a window of it starts where it is asked to.
  const auto descending = session.rows(1, 3, {SortKey::FileName, true});
  EXPECT_EQ(descending.total, 6);
  EXPECT_EQ(rowNames(descending), (std::vector<std::string>{"Issue 10.pdf:2:ocr:0", "Issue 10.pdf:1:ocr:0",
                                                            "Issue 2.pdf:2:ocr:4"}));
  // Arrival order keeps each page's text-layer rows before its clean-up's.
  std::vector<std::string> arrival = rowNames(session.rows(0, 100, {SortKey::Arrival, false}));
  const auto ocr = std::find(arrival.begin(), arrival.end(), "Issue 2.pdf:2:ocr:4");
  const auto cleaned = std::find(arrival.begin(), arrival.end(), "Issue 2.pdf:2:cleanup:0");
  EXPECT_LT(ocr, cleaned);
  EXPECT_EQ(arrival.size(), 6u);

  const auto page = session.page({folder.id, library::docHashOf("Issue 2.pdf"), "Issue 2.pdf", "Issue 2.pdf"}, 2,
                                 ResultSource::Ocr);
  ASSERT_TRUE(page.has_value());
  EXPECT_EQ(page->text.substr(0, 10), "the Carter");

  session.clear();
  EXPECT_FALSE(session.state().has_value());
  cleanup::dropCleanupListing(folder.id);
}

}  // namespace
}  // namespace quillmark::search
