// What a page's drawing tells page splitting: the resolution of its scan, read through forms
// and inline images, and the words of its invisible OCR layer.

#include "core/cleanup/native_image_scale.hpp"
#include "core/cleanup/page_drawing.hpp"
#include "tests/support/blank_pdf.hpp"
#include "tests/support/pdf_syntax.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace quillmark::cleanup {
namespace {

std::string greyImage(int width, int height) {
  return testing::pdfStream("/Type /XObject /Subtype /Image /Width " + std::to_string(width) + " /Height " +
                    std::to_string(height) + " /ColorSpace /DeviceGray /BitsPerComponent 8",
                std::string(static_cast<size_t>(width) * height, '\x80'));
}

std::string form(const std::string& extra, const std::string& content) {
  return testing::pdfStream("/Type /XObject /Subtype /Form /BBox [-5000 -5000 5000 5000] " + extra, content);
}

// A 612 x 792 point page: its content, then objects 6, 7, ... named in `resources`.
std::string onePage(const std::string& content, const std::string& resources,
                    const std::vector<std::string>& objects, const std::string& pageExtra = "") {
  std::vector<std::string> all = {
      "<< /Type /Catalog /Pages 2 0 R >>", "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] " + pageExtra + " /Resources << " + resources +
          " /Font << /Ocr 5 0 R >> >> /Contents 4 0 R >>",
      testing::pdfStream("", content), "<< /Type /Font /Subtype /Type1 /BaseFont /Courier >>"};
  all.insert(all.end(), objects.begin(), objects.end());
  return testing::pdfFromObjects(all);
}

PageDrawing drawingOf(const std::string& pdf) {
  testing::TempFolder folder;
  std::ofstream(folder / "page.pdf", std::ios::binary) << pdf;
  images::PdfDocument document = images::PdfDocument::open(folder / "page.pdf");
  return readPageDrawing(document, 1);
}

struct ScaleCase {
  const char* name;
  std::string pdf;
  double scale;
};

std::vector<ScaleCase> scaleCases() {
  const std::string inline100x50 = "BI /W 100 /H 50 /CS /G /BPC 8 ID\n" + std::string(5000, '\x40') + "\nEI\n";
  return {
      {"FullPageScan", onePage("q 612 0 0 792 0 0 cm /Im Do Q", "/XObject << /Im 6 0 R >>", {greyImage(1224, 1584)}), 2.0},
      // Drawn twice the page's size, through a form whose matrix doubles and a form inside it.
      {"ScanInsideNestedForms",
       onePage("/Outer Do", "/XObject << /Outer 6 0 R >>",
               {form("/Matrix [2 0 0 2 0 0] /Resources << /XObject << /Inner 7 0 R >> >>", "/Inner Do"),
                form("/Resources << /XObject << /Im 8 0 R >> >>", "q 612 0 0 792 0 0 cm /Im Do Q"),
                greyImage(1224, 1584)}),
       1.0},
      {"InlineImage", onePage("q 50 0 0 25 100 100 cm\n" + inline100x50 + "Q", "", {}), 100.0 / 612},
      {"SidewaysImage", onePage("q 0 100 -50 0 300 300 cm /Im Do Q", "/XObject << /Im 6 0 R >>", {greyImage(200, 100)}),
       200.0 / 792},
      {"LargestByPixels",
       onePage("q 10 0 0 10 0 0 cm /Small Do Q q 300 0 0 50 0 100 cm /Wide Do Q",
               "/XObject << /Small 6 0 R /Wide 7 0 R >>", {greyImage(100, 100), greyImage(300, 50)}),
       300.0 / 612},
      {"NoImage", onePage("0 g 10 10 100 100 re f", "", {}), 0},
  };
}

class NativeImageScales : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(NativeImageScales, FollowTheLargestImage) {
  EXPECT_NEAR(nativeImageScale(drawingOf(GetParam().pdf)), GetParam().scale, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Pages, NativeImageScales, ::testing::ValuesIn(scaleCases()),
                         [](const auto& info) { return std::string(info.param.name); });

std::vector<std::string> wordTexts(const PageDrawing& drawing) {
  std::vector<std::string> texts;
  for (const OcrWord& word : drawing.words) texts.push_back(word.str);
  return texts;
}

TEST(OcrLayerWords, AreMergedGlyphByGlyphAndSplitAtSpacesAndGaps) {
  // Invisible text: a shown space; words placed one by one without spaces; one word shown in
  // two pieces that follow on exactly; a word on the next line.
  const std::string content =
      "BT 3 Tr /Ocr 10 Tf 1 0 0 1 100 700 Tm (Hello world) Tj ET\n"
      "BT 3 Tr /Ocr 10 Tf 1 0 0 1 100 680 Tm (OCR) Tj 1 0 0 1 124 680 Tm (layer) Tj ET\n"
      "BT 3 Tr /Ocr 10 Tf 1 0 0 1 100 660 Tm (news) Tj 1 0 0 1 124 660 Tm (paper) Tj ET\n"
      "BT 0 Tr /Ocr 10 Tf 1 0 0 1 100 648 Tm (visible) Tj ET\n";
  const PageDrawing drawing = drawingOf(onePage(content, "", {}));
  EXPECT_EQ(wordTexts(drawing),
            (std::vector<std::string>{"Hello", "world", "OCR", "layer", "newspaper", "visible"}));
  const OcrWord& hello = drawing.words[0];
  EXPECT_NEAR(hello.cx, (100 + 15) / 612.0, 1e-4);   // five Courier glyphs, 6 points each
  EXPECT_NEAR(hello.cy, (92 - 5) / 792.0, 1e-4);     // one font height above the baseline
  EXPECT_NEAR(hello.w, 30 / 612.0, 1e-4);
  EXPECT_NEAR(hello.h, 10 / 792.0, 1e-4);
}

TEST(OcrLayerWords, AreBoxedAsThePageIsDisplayed) {
  // Stored landscape, shown upright by a quarter turn: the word reads from the displayed top left.
  const std::string content = "BT 3 Tr /Ocr 10 Tf 0 1 -1 0 100 50 Tm (Upright) Tj ET\n";
  const PageDrawing drawing = drawingOf(onePage(content, "", {}, "/Rotate 90"));
  ASSERT_EQ(wordTexts(drawing), std::vector<std::string>{"Upright"});
  EXPECT_DOUBLE_EQ(drawing.page.width, 792);
  EXPECT_NEAR(drawing.words[0].w, 42 / 792.0, 1e-4);
  EXPECT_NEAR(drawing.words[0].h, 10 / 612.0, 1e-4);
}

}  // namespace
}  // namespace quillmark::cleanup
