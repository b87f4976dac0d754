#include "core/images/pdf_document.hpp"
#include "core/images/pdf_upscaled_images.hpp"
#include "tests/core/images/pdf_fixture.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace quillmark::images {
namespace {

constexpr double kPageSide = 100;  // points

// An inline image of gradients and noise, so that any difference in where samples are taken
// or how they are weighed shows in the drawn pixels.
std::string inlineImage(int width, int height, int channels, bool interpolate) {
  std::string hex;
  unsigned state = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      for (int c = 0; c < channels; ++c) {
        state = state * 1103515245 + 12345;
        const int value = ((x * 255 / width + y * 97 / height + c * 60) + static_cast<int>((state >> 16) % 64)) % 256;
        char byte[3];
        std::snprintf(byte, sizeof byte, "%02x", value);
        hex += byte;
      }
    }
  }
  return "BI /W " + std::to_string(width) + " /H " + std::to_string(height) + " /CS " +
         (channels == 1 ? "/G" : "/RGB") + " /BPC 8" + (interpolate ? " /I true" : "") + " /F /AHx ID " + hex +
         "> EI";
}

struct DrawnPage {
  std::vector<unsigned char> pixels;
  int imagesDrawnHere = 0;
};

// The page drawn by MuPDF's draw device at `scale`, with or without the faster enlargement.
DrawnPage draw(PdfDocument& document, float scale, bool rgb, bool hooked) {
  fz_context* context = document.mupdfContext();
  const int side = static_cast<int>(std::ceil(kPageSide * scale));
  fz_pixmap* pixmap = fz_new_pixmap(context, rgb ? fz_device_rgb(context) : fz_device_bgr(context), side, side, nullptr, 0);
  fz_clear_pixmap_with_value(context, pixmap, 255);
  const fz_matrix transform = fz_scale(scale, scale);
  fz_device* device = fz_new_draw_device(context, transform, pixmap);
  UpscaledImageDrawing images;
  if (hooked) images.attach(device, pixmap, transform);
  document.runPage(1, device);
  images.detach();
  const unsigned char* samples = fz_pixmap_samples(context, pixmap);
  DrawnPage page{{samples, samples + static_cast<size_t>(side) * side * 3}, images.imagesDrawn()};
  fz_drop_device(context, device);
  fz_drop_pixmap(context, pixmap);
  return page;
}

struct UpscaleCase {
  const char* name;
  std::string content;  // the page's content stream
  float scale;
  bool rgbPage;          // drawn as RGB rather than BGR
  bool drawnHere;        // whether the faster enlargement takes it
};

class UpscaledImageTest : public ::testing::TestWithParam<UpscaleCase> {};

// MuPDF's draw device is the reference: with the faster enlargement attached the page must come
// out the same to the bit, and the cases it is meant for must really be drawn by it.
TEST_P(UpscaledImageTest, DrawsTheSamePixelsAsMuPdf) {
  const UpscaleCase& test = GetParam();
  quillmark::testing::TempFolder folder;
  testing::writeBytes(folder / "page.pdf", testing::makePdf({{kPageSide, kPageSide, test.content}}));
  PdfDocument document = PdfDocument::open(folder / "page.pdf");
  const DrawnPage reference = draw(document, test.scale, test.rgbPage, false);
  const DrawnPage drawn = draw(document, test.scale, test.rgbPage, true);
  EXPECT_EQ(drawn.imagesDrawnHere, test.drawnHere ? 1 : 0);
  ASSERT_EQ(drawn.pixels.size(), reference.pixels.size());
  size_t differing = 0;
  for (size_t i = 0; i < drawn.pixels.size(); ++i) differing += drawn.pixels[i] != reference.pixels[i];
  EXPECT_EQ(differing, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Images, UpscaledImageTest,
    ::testing::Values(
        UpscaleCase{"GreyByOneAndAHalf", "q 60 0 0 45 10.3 20.7 cm " + inlineImage(40, 30, 1, false) + " Q", 1, false, true},
        UpscaleCase{"RgbOntoBgr", "q 50 0 0 37 5 5 cm " + inlineImage(33, 25, 3, false) + " Q", 1.3f, false, true},
        UpscaleCase{"RgbOntoRgb", "q 50 0 0 37 5 5 cm " + inlineImage(33, 25, 3, false) + " Q", 1.3f, true, true},
        UpscaleCase{"WholePageScan", "q 100 0 0 100 0 0 cm " + inlineImage(277, 277, 1, false) + " Q", 300.0f / 72, false, true},
        UpscaleCase{"PartlyOffThePage", "q 120 0 0 90 -30 40 cm " + inlineImage(100, 70, 3, false) + " Q", 1.5f, false, false},
        UpscaleCase{"WiderAndShorter", "q 70 0 0 30 10 10 cm " + inlineImage(40, 60, 3, false) + " Q", 1, false, true},
        UpscaleCase{"ThreeTimesAskingToInterpolate", "q 90 0 0 60 5 5 cm " + inlineImage(30, 20, 1, true) + " Q", 1, false, true},
        UpscaleCase{"BeneathOtherDrawing", "q 80 0 0 80 10 10 cm " + inlineImage(50, 50, 3, false) + " Q 0 0 1 rg 20 20 30 30 re f", 1, false, true},
        UpscaleCase{"ThreeTimesWithoutAsking", "q 90 0 0 60 5 5 cm " + inlineImage(30, 20, 1, false) + " Q", 1, false, false},
        UpscaleCase{"NotEnlarged", "q 40 0 0 30 5 5 cm " + inlineImage(60, 45, 3, false) + " Q", 1, false, false},
        UpscaleCase{"Mirrored", "q -60 0 0 45 70 20 cm " + inlineImage(40, 30, 1, false) + " Q", 1, false, false},
        UpscaleCase{"InsideAClip", "q 20 20 40 40 re W n 60 0 0 45 10 20 cm " + inlineImage(40, 30, 1, false) + " Q", 1, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillmark::images
