/*
 * Checks the two PDF exports by reading the files back with pdftotext, pdfinfo and qpdf. The
 * text-only PDF must return characters the standard fonts lack, break long text over pages that
 * each keep the footer, and start versions on new pages. The image PDF pairs each page's image
 * with a text page, sizing both from the source image, the source PDF page or the stored
 * thumbnail, and must stay one sound, ordered file when pages go in through incremental updates.
 */
#include "core/results/pdf_exports.hpp"
#include "core/results/pdf_text_layout.hpp"
#include "tests/core/results/export_fixture.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace quillmark::results {
namespace {

using namespace testing;

// Long s, Greek, Cyrillic, a combining mark, a tab and Windows line ends: none of them is in
// the standard fonts' character set.
const std::string kNonLatin =
    "\xC5\xBF" "ehr geehrter Herr\r\n"
    "\xCE\x9A\xCF\x8C\xCF\x83\xCE\xBC\xCE\xB5 \xD0\x9C\xD0\xB8\xD1\x80\t1850\n"
    "Cafe\xCC\x81 \xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x80\x94 done\xE2\x80\xA6";

// The "word{n}" tokens of a text in order.
std::vector<std::string> wordsOf(const std::string& text) {
  // Splits on white space and keeps only the "word" tokens, so headings and footers on the pages
  // don't disturb the comparison.
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) {
    if (word.starts_with("word")) words.push_back(word);
  }
  return words;
}

// No options and no versions (nullptr); the second page checks that plain Latin text still comes
// through beside the non-Latin one.
TEST(TextPdf, EveryCharacterReadsBackAndTheFileIsSound) {
  quillmark::testing::TempFolder folder;
  const auto path = folder / "out.pdf";
  const auto record = imagePage("Brief \xD0\x9F.jpg", kNonLatin);
  generatePdf(path, {record, imagePage("plain.jpg", "Plain Latin words")}, {}, nullptr);
  expectQpdfCheckPasses(path);
  const std::string text = pdfText(path);
  // Typographic quotes, the dash and the ellipsis come back in ASCII form, as "quoted", "--" and
  // "...", while the non-Latin letters come back unchanged.
  for (const char* expected : {"\xC5\xBF" "ehr geehrter Herr", "\xCE\x9A\xCF\x8C\xCF\x83\xCE\xBC\xCE\xB5",
                               "\xD0\x9C\xD0\xB8\xD1\x80", "1850", "Transcription: Brief \xD0\x9F.jpg",
                               "\"quoted\"", "-- done...", "Plain Latin words",
                               "Transcribed with Quillmark using model-a via OpenAI on March 7, 2026"}) {
    EXPECT_NE(text.find(expected), std::string::npos) << expected << " missing from:\n" << text;
  }
  // The combining acute stays with its letter (pdftotext may compose the pair).
  EXPECT_TRUE(text.find("Cafe\xCC\x81") != std::string::npos || text.find("Caf\xC3\xA9") != std::string::npos) << text;
}

TEST(TextPdf, LongTextRunsOverPagesEachWithItsFooterAndVersionsStartNewPages) {
  quillmark::testing::TempFolder folder;
  const auto path = folder / "out.pdf";
  std::string text;
  // 400 numbered words with a blank line after every 40th, which makes ten paragraphs and more
  // than one A4 page.
  for (int i = 0; i < 400; ++i) text += "word" + std::to_string(i) + (i % 40 == 39 ? "\n\n" : " ");
  const auto record = imagePage("long.jpg", text);
  const VersionsMap versions{{record.fileId, {version(record.fileId, "model-b", "short version")}}};
  generatePdf(path, {record}, {"a4", "large", "serif"}, &versions);
  expectQpdfCheckPasses(path);
  const auto sizes = pdfPageSizes(path);
  ASSERT_GE(sizes.size(), 3u);
  // Every page, the version page included, is A4 in points.
  for (const auto& size : sizes) EXPECT_EQ(size, std::make_pair(595.0, 842.0));
  std::string body;
  // The loop stops before the last page, which holds the version, so body has only the main text.
  for (size_t page = 1; page < sizes.size(); ++page) {
    const std::string pageText = pdfText(path, static_cast<int>(page), static_cast<int>(page));
    EXPECT_NE(pageText.find("Transcribed with Quillmark using model-a"), std::string::npos) << page;
    body += pageText;
  }
  EXPECT_EQ(wordsOf(body), wordsOf(text)) << "words lost or reordered";
  const std::string last = pdfText(path, static_cast<int>(sizes.size()), static_cast<int>(sizes.size()));
  // rfind at position 0 tests that the page text starts with the version heading.
  EXPECT_EQ(last.rfind("Version: long.jpg (model-b)", 0), 0u) << last;
  EXPECT_NE(last.find("Version transcribed with Quillmark using model-b via Anthropic on March 8, 2026"),
            std::string::npos);
}

TEST(PdfText, CleaningKeepsLineBreaksAndDropsControls) {
  // The five characters between c and d come out as four spaces; the two-byte character after d
  // becomes a plain space and the two three-byte ones around x become apostrophes.
  EXPECT_EQ(cleanPdfText("a\r\nb\rc\x01\x0b\x0c\x1f\td\xC2\xA0" "e\xE2\x80\x98x\xE2\x80\x99"), "a\nb\nc    d e'x'");
}

// Each record yields an image page followed by a text page: photo.jpg at its 1224 x 1584 pixels,
// drawing.png at 300 x 200, page 2 of register.pdf rendered at 300 per 72 (300 x 400 points gives
// 1250 x 1666.67, written as 1666), and gone.jpg from its 200 x 150 thumbnail. nothing.jpg has
// neither a source nor a thumbnail, so it gets only the final text page.
TEST(PdfWithImages, ImagePagesAtPixelSizeThenScaledTextPages) {
  quillmark::testing::TempFolder folder;
  const auto source = folder / "source";
  std::filesystem::create_directories(source);
  const std::string jpeg = jpegImage(1224, 1584);
  writeBytes(source / "photo.jpg", jpeg);
  writeBytes(source / "drawing.png", pngImage(300, 200));
  writeSourcePdf(source / "register.pdf", {{612, 792}, {300, 400}});
  auto missing = imagePage("gone.jpg", "no source");
  missing.thumbnail = thumbnailDataUrl(200, 150);
  auto nothing = imagePage("nothing.jpg", "neither");
  const auto path = folder / "out.pdf";
  generatePdfWithImages(path,
                        {imagePage("photo.jpg", "one"), imagePage("drawing.png", "two"), pdfPage("register.pdf", 2, "three"),
                         missing, nothing},
                        source, {}, nullptr);
  expectQpdfCheckPasses(path);
  // Text pages are as wide as the first image (1224) in letter proportions: 1224 x 1584.
  const std::vector<std::pair<double, double>> expected = {{1224, 1584}, {1224, 1584}, {300, 200}, {1224, 1584},
                                                           {1250, 1666}, {1224, 1584}, {200, 150}, {1224, 1584},
                                                           {1224, 1584}};
  EXPECT_EQ(pdfPageSizes(path), expected);
  // The original JPEG bytes must occur unchanged in the file.
  EXPECT_NE(readBytes(path).find(jpeg), std::string::npos) << "the JPEG was not embedded as it is";
  const std::string text = pdfText(path, 2, 2);
  EXPECT_NE(text.find("Transcription: photo.jpg"), std::string::npos) << text;
}

// Pages reach the file in several incremental updates; the result must still be one sound PDF
// with every page in order.
TEST(PdfWithImages, ManyPagesWrittenInUpdatesStayInOrder) {
  quillmark::testing::TempFolder folder;
  std::vector<storage::TranscriptionRecord> records;
  for (int i = 1; i <= 40; ++i) {
    auto record = imagePage("p" + std::to_string(i) + ".jpg", "text of page " + std::to_string(i));
    record.thumbnail = thumbnailDataUrl(100 + i, 80);
    records.push_back(record);
  }
  const auto path = folder / "out.pdf";
  // No source folder, so every image page is drawn from its thumbnail, 100 + i points wide and 80
  // high.
  generatePdfWithImages(path, records, std::nullopt, {}, nullptr);
  expectQpdfCheckPasses(path);
  const auto sizes = pdfPageSizes(path);
  ASSERT_EQ(sizes.size(), 80u);
  for (int i = 1; i <= 40; ++i) {
    // Image pages sit at the even indexes 0, 2, ..., 78, each followed by its text page.
    EXPECT_EQ(sizes[static_cast<size_t>(2 * i - 2)], std::make_pair(100.0 + i, 80.0)) << i;
  }
  EXPECT_NE(pdfText(path, 80, 80).find("text of page 40"), std::string::npos);
}

}  // namespace
}  // namespace quillmark::results
