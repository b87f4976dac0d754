/*
 * Tests PdfDocument and the functions around it on PDFs built by the fixture writer in temporary
 * folders. The checks cover page sizes computed without rendering against rendered sizes, where
 * drawn content lands, the pixel and side limits on huge pages, page counts taken from the real
 * tree, and errors that name the file. They also cover cancellation, rendering on several threads,
 * and SourcePageLoader's file lookup and page rendering. Where messages are compared exactly, they
 * carry the file's name without its folder.
 */
#include "core/images/image_codec.hpp"
#include "core/images/pdf_document.hpp"
#include "core/images/source_page.hpp"
#include "core/util/base64.hpp"
#include "core/util/error.hpp"
#include "tests/core/images/pdf_fixture.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <thread>

namespace quillmark::images {
namespace {

using testing::FixturePage;
using testing::makePdf;
using testing::writeBytes;

// A black box 72 pt from the left and 72 pt from the top of a US Letter page.
const FixturePage kLetterWithBox{612, 792, "0 0 0 rg 72 620 144 100 re f"};

// Writes the bytes under the given name and returns the full path that PdfDocument::open and the
// free functions take.
std::filesystem::path writePdf(const quillmark::testing::TempFolder& folder, const std::string& name,
                               const std::string& bytes) {
  writeBytes(folder / name, bytes);
  return folder / name;
}

// One page size in points, a resolution, and the pixel width and height that both pageSize and
// renderPage must give.
struct SizeCase {
  const char* name;
  double widthPoints;
  double heightPoints;
  int dpi;
  int expectedWidth;
  int expectedHeight;
};

class PageSizeTest : public ::testing::TestWithParam<SizeCase> {};

// The sizes given without rendering must be the rendered image's sizes, or PAGE XML made from
// them would not match the images.
TEST_P(PageSizeTest, SizeWithoutRenderingIsTheRenderedSize) {
  const SizeCase& c = GetParam();
  quillmark::testing::TempFolder folder;
  const auto path = writePdf(folder, "page.pdf", makePdf({{c.widthPoints, c.heightPoints, ""}}));
  PdfDocument document = PdfDocument::open(path);
  EXPECT_EQ(document.pageSize(1, c.dpi), (PageSize{c.expectedWidth, c.expectedHeight}));
  const RenderedPage page = document.renderPage(1, c.dpi);
  EXPECT_EQ(page.width, c.expectedWidth);
  EXPECT_EQ(page.height, c.expectedHeight);
  const cv::Mat decoded = decodeBase64Image(page.imageData);
  EXPECT_EQ(decoded.size(), cv::Size(c.expectedWidth, c.expectedHeight));
}

INSTANTIATE_TEST_SUITE_P(
    Pages, PageSizeTest,
    ::testing::Values(SizeCase{"LetterAt300", 612, 792, 300, 2550, 3300},
                      SizeCase{"A4At300RoundsDown", 595.28, 841.89, 300, 2480, 3507},
                      SizeCase{"OddAt72", 100.6, 50.2, 72, 100, 50},
                      SizeCase{"OddAt150", 333.3, 222.2, 150, 694, 462}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PdfDocument, RendersThePageOntoWhiteWithContentWhereItIsDrawn) {
  quillmark::testing::TempFolder folder;
  const auto path = writePdf(folder, "box.pdf", makePdf({kLetterWithBox}));
  PdfDocument document = PdfDocument::open(path);
  // At 72 dpi one pixel is one point, so the page is 612 by 792 and the box covers columns 72 to
  // 216 and rows 72 to 172 of a three-channel 8-bit image.
  const cv::Mat pixels = document.renderPixels(1, 72);
  ASSERT_EQ(pixels.size(), cv::Size(612, 792));
  // PDF space has y upwards: the box spans y 620..720 from the bottom, 72..172 from the top.
  EXPECT_EQ(pixels.at<cv::Vec3b>(120, 140), cv::Vec3b(0, 0, 0));
  // Points below and above the box must keep the white background.
  EXPECT_EQ(pixels.at<cv::Vec3b>(400, 300), cv::Vec3b(255, 255, 255));
  EXPECT_EQ(pixels.at<cv::Vec3b>(60, 140), cv::Vec3b(255, 255, 255));
}

TEST(PdfDocument, OversizedPageIsRenderedWithinThePixelBudget) {
  quillmark::testing::TempFolder folder;
  // 200 x 200 inches: 3.6 billion pixels at 300 dpi.
  const auto path = writePdf(folder, "poster.pdf", makePdf({{14400, 14400, ""}}));
  const PdfDocument document = PdfDocument::open(path);
  // At 300 dpi the page would be 60000 pixels a side; the reported size is scaled to between 99%
  // and 100% of kPagePixelBudget, by one factor for both sides since the page stays square.
  const PageSize size = document.pageSize(1, 300);
  const double pixels = static_cast<double>(size.width) * size.height;
  EXPECT_LE(pixels, kPagePixelBudget);
  EXPECT_GT(pixels, kPagePixelBudget * 0.99);
  EXPECT_EQ(size.width, size.height);
}

// 1 x 100,000 pt is few pixels but far longer than a JPEG side may be: drawn smaller, it encodes.
TEST(PdfDocument, SliverPageIsDrawnWithinTheLongestJpegSide) {
  quillmark::testing::TempFolder folder;
  const auto path = writePdf(folder, "sliver.pdf", makePdf({{1, 100000, ""}}));
  PdfDocument document = PdfDocument::open(path);
  // Unlimited, the height would be 100000 / 72 × 300 ≈ 416667 pixels; it must land within 100 of
  // kMaxPageSide, and the decoded JPEG must have as many rows as reported.
  const RenderedPage page = document.renderPage(1, 300);
  EXPECT_LE(page.height, kMaxPageSide);
  EXPECT_GT(page.height, kMaxPageSide - 100);
  EXPECT_EQ(decodeBase64Image(page.imageData).rows, page.height);
}

// A page tree that claims a million pages over one real page holds one page.
TEST(PdfDocument, PageCountIsThePagesTheTreeReallyHolds) {
  quillmark::testing::TempFolder folder;
  const auto path = writePdf(folder, "claims.pdf", makePdf({kLetterWithBox}, {.claimedPageCount = 1'000'000}));
  // The fixture writes /Count 1000000 over a single page; both the count and the list of sizes
  // follow the one page actually present.
  EXPECT_EQ(getPdfPageCount(path), 1);
  EXPECT_EQ(getPdfPageSizes(path, 72).size(), 1u);
}

TEST(PdfDocument, PageNumbersOutsideTheDocumentAreRefusedByName) {
  quillmark::testing::TempFolder folder;
  const auto path = writePdf(folder, "two.pdf", makePdf({kLetterWithBox, kLetterWithBox}));
  PdfDocument document = PdfDocument::open(path);
  EXPECT_EQ(document.pageCount(), 2);
  // Page numbers are 1-based: 0 and one past the last page both throw util::Error with a message
  // naming the file.
  for (const int page : {0, 3}) {
    try {
      document.renderPage(page, 72);
      ADD_FAILURE() << "page " << page << " rendered";
    } catch (const util::Error& error) {
      EXPECT_EQ(std::string(error.what()), "two.pdf has no page " + std::to_string(page));
    }
  }
}

struct BadPdfCase {
  const char* name;
  std::string bytes;
  const char* message;
};

class BadPdfTest : public ::testing::TestWithParam<BadPdfCase> {};

// Open and render run in one expression, so a failure in either meets the test; it must be a
// Format error whose text contains the case's message.
TEST_P(BadPdfTest, FailsWithAMessageNamingTheFile) {
  const BadPdfCase& c = GetParam();
  quillmark::testing::TempFolder folder;
  const auto path = writePdf(folder, "doc.pdf", c.bytes);
  try {
    PdfDocument::open(path).renderPage(1, 72);
    FAIL() << "opened";
  } catch (const util::Error& error) {
    EXPECT_EQ(error.kind(), util::ErrorKind::Format);
    EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
  }
}

// The truncated case only requires the file to be named; the others require a phrase saying what
// is wrong.
INSTANTIATE_TEST_SUITE_P(
    Files, BadPdfTest,
    ::testing::Values(
        BadPdfCase{"Garbage", std::string(300, 'x'), "doc.pdf could not be opened as a PDF"},
        BadPdfCase{"Empty", "", "doc.pdf could not be opened as a PDF"},
        BadPdfCase{"Truncated", makePdf({kLetterWithBox}).substr(0, 40), "doc.pdf"},
        BadPdfCase{"JpegNamedPdf", "\xFF\xD8\xFF\xE0 not really a pdf", "doc.pdf could not"},
        BadPdfCase{"Encrypted", makePdf({kLetterWithBox}, {.encrypted = true}),
                   "doc.pdf is password-protected"},
        BadPdfCase{"NoPages", makePdf({}), "doc.pdf has no pages"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PdfDocument, StopBeforeRenderingCancels) {
  quillmark::testing::TempFolder folder;
  const auto path = writePdf(folder, "box.pdf", makePdf({kLetterWithBox}));
  PdfDocument document = PdfDocument::open(path);
  // The stop is requested before either call, so both renderPage on an open document and open
  // itself must throw util::CancelledError.
  std::stop_source stop;
  stop.request_stop();
  EXPECT_THROW(document.renderPage(1, 72, stop.get_token()), util::CancelledError);
  EXPECT_THROW(PdfDocument::open(path, stop.get_token()), util::CancelledError);
}

// Workers render at once, each with its own document; their pages must equal a lone render.
TEST(PdfDocument, DocumentsOnSeveralThreadsRenderTheSamePixels) {
  quillmark::testing::TempFolder folder;
  // Six copies of the boxed page with page 4 drawn differently, so a page rendered from the wrong
  // index would not match.
  std::vector<FixturePage> pages(6, kLetterWithBox);
  pages[3].content = "0.2 0.4 0.9 rg 10 10 300 300 re f";
  const auto path = writePdf(folder, "pages.pdf", makePdf(pages));
  std::vector<cv::Mat> alone;
  PdfDocument document = PdfDocument::open(path);
  for (int page = 1; page <= 6; ++page) alone.push_back(document.renderPixels(page, 100));
  std::vector<cv::Mat> together(6);
  std::vector<std::jthread> workers;
  // Worker w renders pages w+1 and w+4, so no two workers share a page and each writes only its
  // own elements of together.
  for (int worker = 0; worker < 3; ++worker) {
    workers.emplace_back([&, worker] {
      PdfDocument own = PdfDocument::open(path);
      for (int page = worker + 1; page <= 6; page += 3) together[page - 1] = own.renderPixels(page, 100);
    });
  }
  // Clearing the vector joins every jthread, so all renders have finished before the comparison
  // reads them.
  workers.clear();
  for (int page = 0; page < 6; ++page) {
    // An infinity norm of zero means no channel of any pixel differs.
    EXPECT_EQ(cv::norm(alone[page], together[page], cv::NORM_INF), 0) << "page " << page + 1;
  }
}

TEST(SourcePageLoader, FindsTheFileByExactNameAtTheTopLevelOnly) {
  quillmark::testing::TempFolder folder;
  std::filesystem::create_directories(folder / "source" / "sub");
  writeBytes(folder / "source" / "sub" / "deep.pdf", makePdf({kLetterWithBox}));
  writeBytes(folder / "outside.pdf", makePdf({kLetterWithBox}));
  writeBytes(folder / "source" / "scan.png", "png bytes");
  const auto source = folder / "source";
  // Only a file directly in the source folder with exactly that name is served: a file in a
  // subfolder, a name reaching out with "..", a different case and a missing folder all give an
  // empty result rather than an error.
  EXPECT_FALSE(SourcePageLoader(source, "deep.pdf").load(1));
  EXPECT_FALSE(SourcePageLoader(source, "../outside.pdf").load(1));
  EXPECT_FALSE(SourcePageLoader(source, "SCAN.png").load());
  EXPECT_FALSE(SourcePageLoader(folder / "missing", "scan.png").load());
  // An image file comes back as a PNG data URL of its bytes unchanged; these bytes are no real
  // PNG, so the type can only come from the name.
  EXPECT_EQ(SourcePageLoader(source, "scan.png").load(),
            "data:image/png;base64," + util::base64Encode("png bytes"));
}

TEST(SourcePageLoader, RendersRequestedPagesOfOneOpenPdf) {
  quillmark::testing::TempFolder folder;
  writeBytes(folder / "book.pdf", makePdf({{72, 72, ""}, {144, 72, ""}}));
  SourcePageLoader loader(folder.path(), "book.pdf");
  const auto second = loader.load(2);
  ASSERT_TRUE(second);
  ASSERT_TRUE(second->starts_with("data:image/jpeg;base64,"));
  // Page 2 is 144 by 72 points and comes back as a 600 by 300 JPEG, which is 144 / 72 × 300, a 300
  // dpi render.
  EXPECT_EQ(decodeBase64Image(*second).size(), cv::Size(600, 300));
  // The document stays open for the call, so a file removed meanwhile still serves its pages.
  std::filesystem::remove(folder / "book.pdf");
  EXPECT_TRUE(loader.load(1));
  try {
    // A page past the end still throws with the file's name, as PdfDocument's own check does.
    loader.load(3);
    FAIL() << "page 3 loaded";
  } catch (const util::Error& error) {
    EXPECT_STREQ(error.what(), "book.pdf has no page 3");
  }
}

}  // namespace
}  // namespace quillmark::images
