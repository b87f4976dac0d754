/*
 * Tests intake from file names to queued work: extension-based classification, folder scans and
 * their ordering, queue entries with thumbnails, and the per-page tasks built from a queue entry.
 * Scans and intake run on real files in a temporary folder. Page tasks come from hand-filled
 * QueueFile values, and the task ids checked here are the ones documentIdOfTask cuts back to a
 * file id.
 */
#include "core/images/file_kind.hpp"
#include "core/images/folder_scan.hpp"
#include "core/images/page_task.hpp"
#include "core/images/queue_file.hpp"
#include "core/util/error.hpp"
#include "tests/core/images/pdf_fixture.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

namespace quillmark::images {
namespace {

using images::testing::writeBytes;

TEST(ClassifyFileName, AcceptsImagesAndPdfsInAnyCase) {
  // Only the last extension counts and case is ignored: a bare ".png" is an image, while
  // "archive.pdf.zip" and a name ending in a dot are not.
  const std::vector<std::pair<const char*, std::optional<FileKind>>> cases = {
      {"SCAN.JPG", FileKind::Image}, {"a.jpeg", FileKind::Image}, {"b.Png", FileKind::Image},
      {"book.PDF", FileKind::Pdf},   {"notes.txt", std::nullopt}, {"README", std::nullopt},
      {"archive.pdf.zip", std::nullopt}, {".png", FileKind::Image}, {"trailing.", std::nullopt}};
  for (const auto& [name, kind] : cases) EXPECT_EQ(classifyFileName(name), kind) << name;
}

// Reduces a scan to its relative paths so a whole ordering compares in one assertion.
std::vector<std::string> names(const FolderScan& scan) {
  std::vector<std::string> result;
  for (const ScannedFile& file : scan.files) result.push_back(file.relativePath);
  return result;
}

TEST(ScanFolder, ListsAcceptedFilesInNaturalOrder) {
  quillmark::testing::TempFolder folder;
  for (const char* name : {"p10.png", "p2.png", "p1.png", "notes.txt", "Page 3.PDF", "page 20.jpg"}) {
    writeBytes(folder / name, "x");
  }
  std::filesystem::create_directories(folder / "sub" / "deeper");
  writeBytes(folder / "sub" / "p3.png", "x");
  writeBytes(folder / "sub" / "deeper" / "p1.png", "x");
  // Digit runs compare by value (p2 before p10) and letter case is ignored; otherwise "Page 3.PDF"
  // would sort ahead of every lower-case name.
  EXPECT_EQ(names(scanFolder(folder.path(), false)),
            (std::vector<std::string>{"p1.png", "p2.png", "p10.png", "Page 3.PDF", "page 20.jpg"}));
  // Recursive results are ordered by file name alone, with folders joined by forward slashes; of
  // the two p1.png files the top-level one comes first.
  EXPECT_EQ(names(scanFolder(folder.path(), true)),
            (std::vector<std::string>{"p1.png", "sub/deeper/p1.png", "p2.png", "sub/p3.png",
                                      "p10.png", "Page 3.PDF", "page 20.jpg"}));
}

TEST(ScanFolder, FolderWithOnlySubfoldersHasNothingAtTheTop) {
  quillmark::testing::TempFolder folder;
  std::filesystem::create_directories(folder / "inner");
  writeBytes(folder / "inner" / "scan.png", "x");
  EXPECT_TRUE(scanFolder(folder.path(), false).files.empty());
  // An empty top level gives an empty result, but a folder that does not exist throws.
  EXPECT_THROW(scanFolder(folder / "missing", false), util::Error);
}

TEST(IntakeFiles, QueuesAcceptedFilesWithThumbnailsAndNamesTheSkippedOnes) {
  quillmark::testing::TempFolder folder;
  std::vector<unsigned char> png;
  cv::imencode(".png", cv::Mat(40, 20, CV_8UC3, cv::Scalar::all(128)), png);
  writeBytes(folder / "good.png", std::string(png.begin(), png.end()));
  writeBytes(folder / "broken.jpg", "not a jpeg");
  writeBytes(folder / "book.pdf", images::testing::makePdf({{}}));
  writeBytes(folder / "notes.txt", "x");
  // Acceptance goes by extension only, so the undecodable broken.jpg is still queued while
  // notes.txt is reported by bare file name; queued entries keep the given order.
  const Intake intake = intakeFiles({folder / "good.png", folder / "notes.txt", folder / "broken.jpg",
                                     folder / "book.pdf"});
  ASSERT_EQ(intake.files.size(), 3u);
  EXPECT_EQ(intake.skipped, std::vector<std::string>{"notes.txt"});
  EXPECT_TRUE(intake.files[0].thumbnail);
  EXPECT_FALSE(intake.files[1].thumbnail);  // still queued; the queue shows an icon
  EXPECT_EQ(intake.files[2].type, FileKind::Pdf);
  EXPECT_FALSE(intake.files[2].thumbnail);
  EXPECT_NE(intake.files[0].id, intake.files[1].id);
  EXPECT_EQ(queueFileToJson(intake.files[2])["status"], "queued");
}

TEST(PageTasks, PdfPagesCarryTheIdAndNameShapesTheBatchesRelyOn) {
  QueueFile pdf;
  pdf.id = "doc-1";
  pdf.name = "register.pdf";
  pdf.type = FileKind::Pdf;
  // A three-page PDF yields one task per page, numbered from 1, each id being the file id followed
  // by "-page-" and the number.
  const std::vector<PageTask> tasks = pageTasksFor(pdf, 3);
  ASSERT_EQ(tasks.size(), 3u);
  EXPECT_EQ(tasks[2].id, "doc-1-page-3");
  EXPECT_EQ(tasks[2].fileName, "register.pdf (Page 3)");
  EXPECT_EQ(tasks[2].parentFileName, "register.pdf");
  EXPECT_EQ(tasks[2].pageNumber, 3);
  EXPECT_EQ(tasks[2].originalFileId, "doc-1");
  // The parent is found by cutting at the first "-page-", whatever the file is called.
  EXPECT_EQ(documentIdOfTask(tasks[2].id), "doc-1");
  EXPECT_EQ(documentIdOfTask("doc-1"), "doc-1");

  QueueFile image = pdf;
  image.type = FileKind::Image;
  image.name = "scan.png";
  image.edits = ImageEdits{};
  image.edits->rotation = 90;
  // An image yields one task that reuses the file id unchanged, has no page number and carries the
  // file's edits.
  const std::vector<PageTask> single = pageTasksFor(image, 1);
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single[0].id, "doc-1");
  EXPECT_EQ(single[0].fileName, "scan.png");
  EXPECT_FALSE(single[0].pageNumber);
  EXPECT_EQ(single[0].edits, image.edits);
}

}  // namespace
}  // namespace quillmark::images
