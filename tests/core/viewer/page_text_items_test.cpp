// The viewer's positioned words come from the library's own extraction, so a search hit's offset
// into the cached page text lands on the glyphs it was found in.

#include "core/images/image_codec.hpp"
#include "core/library/pdf_text_reader.hpp"
#include "core/viewer/page_text_items.hpp"
#include "core/viewer/page_image.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/text_pdf.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace quillmark::viewer {
namespace {

using testing::TempFolder;

std::vector<library::ExtractedPage> extract(const TempFolder& folder, const std::string& content, double height = 792) {
  const auto path = folder / "page.pdf";
  std::ofstream(path, std::ios::binary) << testing::textPdf({{612, height, content}});
  return library::PdfTextReader().read(path, true);
}

// UTF-16 units to bytes for the texts below (ASCII and two-byte letters only).
std::string utf16Slice(const std::string& text, std::uint32_t offset, std::uint32_t length) {
  std::size_t byte = 0;
  std::uint32_t units = 0;
  const auto step = [&] { byte += static_cast<unsigned char>(text[byte]) < 0x80 ? 1 : 2; ++units; };
  while (units < offset) step();
  const std::size_t start = byte;
  while (units < offset + length) step();
  return text.substr(start, byte - start);
}

TEST(PageTextItems, EveryWordSitsAtItsOffsetInThePageText) {
  const TempFolder folder;
  const auto pages = extract(folder, testing::drawText(72, 700, "Mr Harrington of Cork", true) +
                                         testing::drawText(72, 680, "spoke at length") +
                                         testing::drawText(300, 400, "Judge presided"));
  ASSERT_EQ(pages.size(), 1U);
  const auto items = pageTextItems(pages[0].text, pages[0].layout, pages[0].height);
  std::vector<std::string> words;
  for (const auto& item : items) {
    words.push_back(item.str);
    EXPECT_EQ(utf16Slice(pages[0].text, item.offset, item.length), item.str);
    EXPECT_GT(item.w, 0);
    EXPECT_GT(item.h, 0);
  }
  EXPECT_EQ(words, (std::vector<std::string>{"Mr", "Harrington", "of", "Cork", "spoke", "at", "length", "Judge", "presided"}));
  // Baselines count from the bottom: the first line sits near y = 700, the last near 400.
  EXPECT_NEAR(items.front().y, 700, 4);
  EXPECT_NEAR(items.back().y, 400, 4);
  EXPECT_NEAR(items[7].x, 300, 1);
}

TEST(PageTextItems, AMatchInsideALongerWordCoversOnlyItsCharacters) {
  const TempFolder folder;
  const auto pages = extract(folder, testing::drawText(100, 500, "Harrington"));
  const auto items = pageTextItems(pages[0].text, pages[0].layout, pages[0].height);
  ASSERT_EQ(items.size(), 1U);
  const auto& word = items[0];
  // "ring" is characters 3 to 6 of the word.
  const auto boxes = matchBoxes(items, word.offset + 3, 4);
  ASSERT_EQ(boxes.size(), 1U);
  EXPECT_NEAR(boxes[0].x, word.x + word.w * 3 / 10, 1e-9);
  EXPECT_NEAR(boxes[0].w, word.w * 4 / 10, 1e-9);
  EXPECT_EQ(boxes[0].y, word.y);
}

TEST(MatchBoxes, SpansWordsAndKeepsItemsWithoutWidthWhole) {
  const std::vector<TextItem> items{{"the", 0, 3, 10, 100, 30, 10}, {"fam-", 4, 4, 50, 100, 40, 10},
                                    {"ily", 9, 3, 10, 88, 0, 10}, {"was", 13, 3, 40, 88, 30, 10}};
  const auto boxes = matchBoxes(items, 6, 6);  // "m-" of the first line, "ily" of the next
  ASSERT_EQ(boxes.size(), 2U);
  EXPECT_DOUBLE_EQ(boxes[0].x, 70);
  EXPECT_DOUBLE_EQ(boxes[0].w, 20);
  EXPECT_DOUBLE_EQ(boxes[1].x, 10);  // no width: whole
  EXPECT_TRUE(matchBoxes(items, 3, 1).empty());  // the space between items has no box
}

TEST(ViewerPageScale, ThreeTimesThePageWithinTenThousandPixels) {
  EXPECT_DOUBLE_EQ(viewerPageScale(612, 792), 3);
  // A newspaper page measured in pixels, 5,000 by 7,000 "points".
  EXPECT_NEAR(viewerPageScale(5000, 7000) * 7000, kMaxViewerPageSide, 1e-6);
}

TEST(ViewerPage, ALargePageIsDrawnWithinTheCapAndTheWordsStillLineUp) {
  const TempFolder folder;
  const auto path = folder / "big.pdf";
  // A long strip of a page: 3x its 4,000 points would be 12,000 pixels.
  std::ofstream(path, std::ios::binary) << testing::textPdf({{400, 4000, testing::drawText(50, 2000, "Gazette", false, 60)}});
  const ViewerPageImage image = renderViewerPage(path, 1);
  EXPECT_EQ(image.height, kMaxViewerPageSide);
  EXPECT_EQ(image.width, 1000);
  // The word's box in points, times the scale, is where its ink is in the image.
  const auto page = library::PdfTextReader().readPage(path, 1, true);
  const auto items = pageTextItems(page.text, page.layout, page.height);
  ASSERT_EQ(items.size(), 1U);
  const TextItem& word = items[0];
  const cv::Mat pixels = images::decodeImage(image.jpeg);
  const double top = page.height - word.y - kBaselineShare * word.h;
  const cv::Rect inked(static_cast<int>(word.x * image.scale), static_cast<int>(top * image.scale),
                       static_cast<int>(word.w * image.scale), static_cast<int>(word.h * image.scale));
  const cv::Rect beside(inked.x, inked.y + 2 * inked.height, inked.width, inked.height);
  cv::Mat blue;
  cv::extractChannel(pixels, blue, 0);
  const auto inkShare = [&blue](const cv::Rect& area) { return cv::countNonZero(blue(area) < 128) / double(area.area()); };
  EXPECT_GT(inkShare(inked), 0.1);
  EXPECT_EQ(inkShare(beside), 0);
}

}  // namespace
}  // namespace quillmark::viewer
