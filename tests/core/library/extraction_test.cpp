// Page text from real PDFs: what a search, a clean-up and the viewer all read.

#include "core/library/pdf_text_reader.hpp"
#include "core/search/unicode_text.hpp"
#include "tests/support/temp_folder.hpp"
#include "tests/support/text_pdf.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace quillmark::library {
namespace {

using testing::drawImage;
using testing::drawText;

// One parameterised case: name labels it, content is the page's drawing operators, and text is the
// expected extraction.
struct ExtractionCase {
  std::string name;
  std::string content;
  std::string text;
};

// Prints only the name, so gtest reports a failing case by its name instead of dumping the
// struct's bytes.
void PrintTo(const ExtractionCase& c, std::ostream* out) { *out << c.name; }

class Extraction : public ::testing::TestWithParam<ExtractionCase> {};

// Writes the bytes unchanged in binary mode. The temporary stream flushes and closes at the end of
// the statement.
void writeFile(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

// Each case is one page, and its width and height must come back as 612 and 792.
TEST_P(Extraction, FollowsTheDrawingOrderWithOneBreakPerLine) {
  const testing::TempFolder folder;
  writeFile(folder / "page.pdf", testing::textPdf({{.content = GetParam().content}}));
  PdfTextReader reader;
  const auto pages = reader.read(folder / "page.pdf");
  ASSERT_EQ(pages.size(), 1U);
  EXPECT_EQ(pages[0].text, GetParam().text);
  EXPECT_EQ(pages[0].width, 612);
  EXPECT_EQ(pages[0].height, 792);
}

// The last lambda names each instantiated test after its case, so every case name must be a valid
// gtest identifier.
INSTANTIATE_TEST_SUITE_P(
    Pages, Extraction,
    ::testing::Values(
        // An OCR layer: invisible text drawn over the scan it was read from.
        ExtractionCase{"InvisibleTextOverAnImage",
                       drawImage(0, 0, 612, 792) + drawText(72, 700, "Harrington Street", true) +
                           drawText(72, 680, "was widened in 1891.", true),
                       "Harrington Street\nwas widened in 1891.\n"},
        // Columns come in the order they were drawn, not sorted by position.
        ExtractionCase{"RightColumnDrawnFirst",
                       drawText(320, 700, "right one") + drawText(320, 686, "right two") +
                           drawText(72, 700, "left one") + drawText(72, 686, "left two"),
                       "right one\nright two\nleft one\nleft two\n"},
        // No dehyphenation: the hyphen and the line break stay, so the text is what was printed.
        ExtractionCase{"HyphenKeptOverTheLineEnd",
                       drawText(72, 700, "the exam-") + drawText(72, 686, "ination was held"),
                       "the exam-\nination was held\n"},
        // OCR engines draw word by word; words on one line are one line of text.
        ExtractionCase{"WordsDrawnOneByOne",
                       drawText(72, 700, "one", true) + drawText(110, 700, "two", true) +
                           drawText(150, 700, "three", true) + drawText(72, 680, "next", true),
                       "one two three\nnext\n"},
        ExtractionCase{"NoTextLayer", drawImage(0, 0, 612, 792), ""}),
    [](const auto& info) { return info.param.name; });

// Passing true to read also fills the layout. Its line ranges and glyph offsets index the text in
// UTF-16 code units, which is why the text is converted before substr.
TEST(ExtractionLayout, OffsetsPointIntoTheSameTextAndBoxesSitOnThePage) {
  const testing::TempFolder folder;
  writeFile(folder / "page.pdf",
            testing::textPdf({{.content = drawText(72, 700, "Kelly & Co") + drawText(72, 680, "Na\xEFve caf\xE9")}}));
  PdfTextReader reader;
  const auto plain = reader.read(folder / "page.pdf");
  const auto laidOut = reader.read(folder / "page.pdf", true);
  ASSERT_EQ(laidOut.size(), 1U);
  const auto& page = laidOut[0];
  // Asking for layout must not change the text itself.
  EXPECT_EQ(page.text, plain[0].text);
  const std::u16string text = search::toUtf16(page.text);
  ASSERT_EQ(page.layout.lines.size(), 2U);
  // The second line holds non-ASCII letters, so its UTF-16 offsets differ from UTF-8 byte offsets,
  // and a mix-up between the two shows here.
  EXPECT_EQ(text.substr(page.layout.lines[1].start, page.layout.lines[1].end - page.layout.lines[1].start),
            search::toUtf16("Naïve café"));
  // Every glyph's offset names that glyph in the text; no glyph sits on a space or break.
  for (const auto& glyph : page.layout.chars) {
    ASSERT_LT(glyph.offset, text.size());
    EXPECT_NE(text[glyph.offset], u'\n');
    // Text is drawn at x = 72, so no glyph box may start left of 70 or run past the 612-wide page.
    EXPECT_GE(glyph.box.x0, 70);
    EXPECT_LE(glyph.box.x1, 612);
  }
  // Top-left origin: the first line (drawn higher on the page) has the smaller y.
  EXPECT_LT(page.layout.lines[0].box.y0, page.layout.lines[1].box.y0);
  // The first line is drawn at y = 700 from the bottom, which is 792 − 700 = 92 from the top. Its
  // box's lower edge is expected near 95, within 3.
  EXPECT_NEAR(page.layout.lines[0].box.y1, 792 - 700 + 3, 3);
}

TEST(ExtractionText, ABrokenToUnicodeMapStillGivesValidUtf8) {
  const testing::TempFolder folder;
  // Drawn in font F2, the font whose broken ToUnicode map this case exercises.
  writeFile(folder / "broken.pdf", testing::textPdf({{.content = drawText(72, 700, "ABC", false, 12, "F2")}}));
  PdfTextReader reader;
  const auto pages = reader.read(folder / "broken.pdf");
  ASSERT_EQ(pages.size(), 1U);
  const std::string& text = pages[0].text;
  // Converting to UTF-16 and back returns the same bytes only if the text was valid UTF-8. The
  // text must also keep the C and contain no NUL.
  EXPECT_EQ(search::toUtf8(search::toUtf16(text)), text) << "not valid UTF-8";
  EXPECT_NE(text.find("C"), std::string::npos);
  EXPECT_EQ(text.find('\0'), std::string::npos);
}

TEST(ExtractionText, RefusesFilesItCannotRead) {
  const testing::TempFolder folder;
  writeFile(folder / "empty.pdf", "");
  writeFile(folder / "locked.pdf", testing::textPdf({{.content = drawText(72, 700, "secret")}}, {.encrypted = true}));
  writeFile(folder / "junk.pdf", "this is not a PDF at all");
  testing::makeSparseFile((folder / "huge.pdf").string(), 101LL * 1024 * 1024);
  PdfTextReader reader;
  // Returns the message of the util::Error the read throws, or "no error" if it returns. Any other
  // exception escapes and fails the test.
  const auto failure = [&](const char* name) {
    try {
      reader.read(folder / name);
    } catch (const util::Error& error) {
      return std::string(error.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(failure("empty.pdf"), "The file is empty");
  EXPECT_EQ(failure("locked.pdf"), "The PDF is password-protected");
  // Only the start of the message is fixed; the full message is printed if it differs.
  EXPECT_TRUE(failure("junk.pdf").starts_with("Not a readable PDF")) << failure("junk.pdf");
  // huge.pdf throws PdfTooLargeError, which carries the byte size and a bridge text prefixed with
  // the type name. Its message differs from the "Too large" reason a cache build lists.
  try {
    reader.read(folder / "huge.pdf");
    FAIL() << "a 101 MiB file was read";
  } catch (const PdfTooLargeError& error) {
    EXPECT_STREQ(error.what(), "PDF too large to extract (101 MB)");
    EXPECT_EQ(error.bridgeText(), "PdfTooLargeError: PDF too large to extract (101 MB)");
    EXPECT_EQ(error.size(), 101LL * 1024 * 1024);
  }
}

TEST(ExtractionText, AFiredStopEndsTheRead) {
  const testing::TempFolder folder;
  writeFile(folder / "page.pdf", testing::textPdf({{.content = drawText(72, 700, "text")}}));
  std::stop_source stop;
  // Stop is requested before reading starts, so the read must throw CancelledError instead of
  // returning pages.
  stop.request_stop();
  PdfTextReader reader;
  EXPECT_THROW(reader.read(folder / "page.pdf", false, stop.get_token()), util::CancelledError);
}

}  // namespace
}  // namespace quillmark::library
