/*
 * Tests for batch storage in a working folder: creating a batch and its manifest, settling file
 * statuses from saved pages, listing and sizing batches, loading page records in display order,
 * renaming, refusing unsafe ids, and deleting one batch or old ones. Each test builds its own
 * folder with WorkingFolderFixture, writes manifests and page records through it, then calls the
 * storage functions. Results are often read back from disk with readManifest or readJsonFile, so
 * the tests check what was written and not only what a function returned. finalizeBatch and
 * renameBatch return an empty optional for a missing batch, while a blank name or an unsafe id
 * throws util::Error.
 */
#include "core/storage/batch_list.hpp"
#include "core/storage/batch_removal.hpp"
#include "core/storage/batch_store.hpp"
#include "core/storage/iso_time.hpp"
#include "core/util/error.hpp"
#include "tests/core/storage/batch_fixture.hpp"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

namespace quillmark::storage {
namespace {

using test::imageFile;
using test::pdfFile;

// The page-count callback is asked only about f2, the PDF with no known count. The image f1 and
// the PDF f3, which already says 4, are skipped. Its answer of 7 becomes f2's stored pageCount.
TEST(CreateBatch, LaysOutTheFolderAndCountsUncountedPdfs) {
  test::WorkingFolderFixture folder;
  std::vector<std::string> counted;
  NewBatch batch;
  batch.files = {NewBatchFile{"f1", "scan.jpg", "image", std::nullopt, Json{{"rotation", 90}}},
                 NewBatchFile{"f2", "book.pdf", "pdf", std::nullopt, std::nullopt},
                 NewBatchFile{"f3", "known.pdf", "pdf", 4, std::nullopt}};
  batch.provider = "google";
  batch.threadCount = 3;
  const auto manifest = createBatch(folder.root(), batch, [&](const NewBatchFile& file) -> std::optional<int> {
    counted.push_back(file.id);
    return 7;
  });

  // The id is "batch-", then a date, a six-digit time and six lowercase letters or digits. The
  // name only has to begin with "Batch ".
  EXPECT_TRUE(std::regex_match(manifest.id, std::regex("batch-\\d{4}-\\d{2}-\\d{2}-\\d{6}-[0-9a-z]{6}")));
  EXPECT_TRUE(manifest.name.starts_with("Batch ")) << manifest.name;
  EXPECT_EQ(counted, std::vector<std::string>{"f2"});
  // Creating a batch also makes its transcriptions and exports subfolders.
  for (const char* sub : {"transcriptions", "exports"}) EXPECT_TRUE(std::filesystem::is_directory(folder.batch(manifest.id) / sub));

  const auto stored = readManifest(folder.root(), manifest.id);
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->status, "pending");
  EXPECT_EQ(stored->stats.total, 3);
  // Edits given for a file are stored as given, and a file given none stores no edits value at
  // all.
  EXPECT_EQ(stored->files[0].edits, (Json{{"rotation", 90}}));
  EXPECT_FALSE(stored->files[1].edits);
  EXPECT_EQ(stored->files[1].pageCount, 7);
  EXPECT_EQ(stored->files[2].pageCount, 4);
  // A new manifest's createdAt and updatedAt hold the same instant.
  EXPECT_EQ(stored->createdAt, stored->updatedAt);
}

// The five files cover each way a file settles. gappy is a 3-page PDF missing page 2. whole is
// marked error yet has both pages. late is an image whose page was saved. never has no page.
// broken failed with its own message. The starting stats hold total 5 and a known totalCost of
// 0.25.
TEST(FinalizeBatch, SettlesEveryFileAndRecountsTheStats) {
  test::WorkingFolderFixture folder;
  Json broken = imageFile("failed", "error");
  broken["error"] = "HTTP 500";
  folder.writeManifest("b", "pending",
                       Json::array({pdfFile("gappy", 3), pdfFile("whole", 2, "error"), imageFile("late"),
                                    imageFile("never"), broken}),
                       "2026-01-01T10:00:00.000Z", Json{{"stats", {{"total", 5}, {"totalCost", 0.25}}}});
  // PDF pages are named "<id>-page-<n>" and images by their plain id, so these writes decide which
  // files count as transcribed.
  folder.writePages("b", {"gappy-page-1", "gappy-page-3", "whole-page-1", "whole-page-2", "late"});

  // A cost of 0.0 is passed first, so the stored 0.25 must survive.
  const auto manifest = finalizeBatch(folder.root(), "b", 0.0);
  ASSERT_TRUE(manifest);
  const auto& files = manifest->files;
  // One missing page out of three fails the whole PDF with kNotTranscribedError.
  EXPECT_EQ(files[0].status, "error");
  EXPECT_EQ(files[0].error, kNotTranscribedError);
  // Saved pages outrank an earlier error status: whole becomes completed and its error is cleared.
  EXPECT_EQ(files[1].status, "completed");
  EXPECT_FALSE(files[1].error);
  EXPECT_EQ(files[2].status, "completed") << "a page saved before the manifest caught up";
  EXPECT_EQ(files[3].status, "error");
  // A file that already failed with its own message keeps that message.
  EXPECT_EQ(files[4].error, "HTTP 500");
  // Worked count: gappy, never and broken fail (3), while whole and late complete (2). Any failure
  // puts the batch in error.
  EXPECT_EQ(manifest->status, "error");
  EXPECT_EQ(manifest->stats.completed, 2);
  EXPECT_EQ(manifest->stats.failed, 3);
  EXPECT_EQ(manifest->stats.totalCost, 0.25) << "a cost of 0 keeps the one already known";
  // Finalizing stamps an end time into the stats.
  EXPECT_TRUE(manifest->stats.endTime);

  // A nonzero cost replaces the stored one. Finalizing a batch that does not exist returns empty
  // rather than throwing.
  EXPECT_EQ(finalizeBatch(folder.root(), "b", 1.5)->stats.totalCost, 1.5);
  EXPECT_FALSE(finalizeBatch(folder.root(), "missing"));
}

TEST(ListBatches, NewestFirstSkippingFoldersWithoutAReadableManifest) {
  test::WorkingFolderFixture folder;
  folder.writeManifest("old", "completed", Json::array(), "2025-06-01T10:00:00.000Z");
  // Ordering must compare instants, not text: 10:00+01:00 is 09:00 UTC on 1 Feb 2026, still later
  // than the December batch.
  folder.writeManifest("new", "completed", Json::array(), "2026-02-01T10:00:00+01:00");
  folder.writeManifest("mid", "completed", Json::array(), "2025-12-01T10:00:00.000Z");
  std::filesystem::create_directories(folder.batch("stray") / "transcriptions");
  std::filesystem::create_directories(folder.batch("torn"));
  // The manifest stops mid-object, so the file exists but cannot be parsed; listBatches leaves
  // this batch out, along with the stray folder.
  std::ofstream(folder.batch("torn") / "manifest.json") << "{\"id\": ";

  std::vector<std::string> ids;
  for (const auto& row : listBatches(folder.root())) ids.push_back(row.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"new", "mid", "old"}));

  // A readable manifest counts; a folder without one does not.
  const auto usage = storageUsage(folder.root());
  // Usage counts four batches. torn counts because it has a manifest file, even an unreadable one;
  // stray has none and gets no size entry.
  EXPECT_EQ(usage.totalBatches, 4);
  EXPECT_FALSE(usage.batchSizes.contains("stray"));
  // The total is exactly the sum of the four batch sizes, so stray's folder adds nothing.
  EXPECT_EQ(usage.totalSize, usage.batchSizes.at("old") + usage.batchSizes.at("new") +
                                 usage.batchSizes.at("mid") + usage.batchSizes.at("torn"));
}

// Pages are written out of order on purpose. The expected order keeps each PDF's pages together by
// page number, with 2 before 10 numerically. It also sorts image names naturally, so "scan 9"
// comes before "scan 10".
TEST(LoadBatch, KeepsEachPdfInPageOrderAndNamesInNaturalOrder) {
  test::WorkingFolderFixture folder;
  folder.writeManifest("b", "completed", Json::array());
  // Builds a PDF page record whose fileName is "<parent> (Page n)" and that carries its parent
  // name and page number.
  const auto page = [&](const std::string& id, const std::string& parent, int number) {
    folder.writePage("b", id, {{"fileName", parent + " (Page " + std::to_string(number) + ")"},
                               {"parentFileName", parent}, {"pageNumber", number}});
  };
  page("y1", "b.pdf", 1);
  page("x10", "a.pdf", 10);
  page("y2", "b.pdf", 2);
  page("x2", "a.pdf", 2);
  // An empty provider string counts as no provider, so this page takes the batch's provider, which
  // the check below expects to be openai.
  folder.writePage("b", "img10", {{"fileName", "scan 10.jpg"}, {"provider", ""}});
  folder.writePage("b", "img9", {{"fileName", "scan 9.jpg"}});

  const auto batch = loadBatch(folder.root(), "b");
  ASSERT_TRUE(batch);
  std::vector<std::string> order;
  for (const auto& record : batch->transcriptions) order.push_back(record.fileId);
  EXPECT_EQ(order, (std::vector<std::string>{"x2", "x10", "y1", "y2", "img9", "img10"}));
  EXPECT_EQ(batch->transcriptions[5].provider, "openai") << "a page without provider takes the batch's";
}

// The manifest carries futureField, a key the record type does not know, to check that a rename
// rewrites the file without dropping it.
TEST(UpdateManifest, MergesFieldsKeepsUnknownKeysAndRefusesABlankName) {
  test::WorkingFolderFixture folder;
  folder.writeManifest("b", "pending", Json::array({imageFile("a")}), "2026-01-01T10:00:00.000Z",
                       Json{{"futureField", {{"kept", true}}}});
  const auto renamed = renameBatch(folder.root(), "b", "Parish registers");
  ASSERT_TRUE(renamed);
  // Any update moves updatedAt off the stored time.
  EXPECT_NE(renamed->updatedAt, "2026-01-01T10:00:00.000Z");
  const auto onDisk = platform::readJsonFile(folder.batch("b") / "manifest.json");
  EXPECT_EQ((*onDisk)["name"], "Parish registers");
  EXPECT_EQ((*onDisk)["futureField"]["kept"], true);
  // A name of only spaces counts as blank and throws, while a missing batch returns empty instead.
  EXPECT_THROW(renameBatch(folder.root(), "b", "  "), util::Error);
  EXPECT_FALSE(renameBatch(folder.root(), "missing", "x"));
}

// Each id is a parent reference, a path with a separator, the current folder or empty. Both
// deleting and reading must throw on it.
TEST(BatchIds, ThatCouldLeaveTheBatchesFolderAreRefused) {
  test::WorkingFolderFixture folder;
  for (const char* id : {"..", "../outside", "a/b", ".", ""}) {
    EXPECT_THROW(deleteBatch(folder.root(), id), util::Error) << id;
    EXPECT_THROW(readManifest(folder.root(), id), util::Error) << id;
  }
}

// Deleting removes the whole batch folder, pages included, and deleting it again is not an error.
TEST(DeleteBatch, RemovesTheTreeAndTreatsAMissingBatchAsDone) {
  test::WorkingFolderFixture folder;
  folder.writeManifest("b", "completed", Json::array({imageFile("a")}));
  folder.writePages("b", {"a"});
  deleteBatch(folder.root(), "b");
  EXPECT_FALSE(std::filesystem::exists(folder.batch("b")));
  EXPECT_NO_THROW(deleteBatch(folder.root(), "b"));
}

// Now is fixed at 31 Mar 2026 with a 30-day limit. Only old-done goes: it was created 1 Feb, is 58
// days old and completed, and has a PDF with pageCount 1 and its page saved. young is 16 days old,
// old-uncounted has a PDF with no pageCount, old-failed is in error, and old-submitted is still
// submitted.
TEST(DeleteOldBatches, RemovesOnlyOldFullyCompletedBatchesWithKnownPageCounts) {
  test::WorkingFolderFixture folder;
  const auto now = *parseIsoTime("2026-03-31T12:00:00.000Z");
  folder.writeManifest("old-done", "completed", Json::array({pdfFile("d", 1, "completed")}), "2026-02-01T10:00:00.000Z");
  folder.writePages("old-done", {"d-page-1"});
  folder.writeManifest("young", "completed", Json::array({imageFile("a", "completed")}), "2026-03-15T10:00:00.000Z");
  folder.writePages("young", {"a"});
  folder.writeManifest("old-uncounted", "completed", Json::array({pdfFile("d", std::nullopt, "completed")}),
                       "2026-02-01T10:00:00.000Z");
  folder.writePages("old-uncounted", {"d-page-1"});
  folder.writeManifest("old-failed", "error", Json::array({imageFile("a", "error")}), "2026-02-01T10:00:00.000Z");
  folder.writeManifest("old-submitted", "submitted", Json::array({imageFile("a")}), "2026-02-01T10:00:00.000Z");

  // The return value is the number of batches deleted.
  EXPECT_EQ(deleteCompletedBatchesOlderThan(folder.root(), 30, now), 1);
  EXPECT_FALSE(std::filesystem::exists(folder.batch("old-done")));
  for (const char* kept : {"young", "old-uncounted", "old-failed", "old-submitted"}) {
    EXPECT_TRUE(std::filesystem::exists(folder.batch(kept))) << kept;
  }
  // A limit of 0 days also reaches the 16-day-old batch, while the uncounted, failed and submitted
  // ones still stay.
  EXPECT_EQ(deleteCompletedBatchesOlderThan(folder.root(), 0, now), 1) << "the young completed batch";
}

}  // namespace
}  // namespace quillmark::storage
