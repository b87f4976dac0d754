// Newspaper pages cut into parts: pages made here with columns of invisible OCR text over a
// printed scan, and the text each part carries, in reading order, with nothing lost, doubled or
// cut through the middle of a line.

#include "core/cleanup/split_page.hpp"
#include "core/images/image_codec.hpp"
#include "tests/support/newspaper_page.hpp"
#include "tests/support/temp_folder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

namespace quillmark::cleanup {
namespace {

using testing::Box;
using testing::NewspaperPage;
using testing::PrintOptions;

constexpr double kTop = 40;
constexpr double kBottom = 760;
constexpr double kGutter = 14;

std::vector<std::string> joinLines(std::vector<std::string> into, const std::vector<std::string>& more) {
  into.insert(into.end(), more.begin(), more.end());
  return into;
}

// The left edges of `count` columns between the margins.
std::vector<double> columnLefts(double left, double right, int count) {
  const double width = (right - left - kGutter * (count - 1)) / count;
  std::vector<double> lefts;
  for (int i = 0; i < count; ++i) lefts.push_back(left + i * (width + kGutter));
  return lefts;
}

double columnWidth(double left, double right, int count) { return (right - left - kGutter * (count - 1)) / count; }

struct Built {
  std::string pdf;
  std::vector<std::string> lines;  // the page's text in reading order; empty: sent whole
  size_t parts = 0;
  double scale = 0;                // pixels per point the parts are drawn at
};

Built columnsPage(int count, PrintOptions options = {}) {
  NewspaperPage page;
  Built built;
  for (const double left : columnLefts(36, 576, count)) {
    built.lines = joinLines(built.lines, page.bodyText({left, kTop, columnWidth(36, 576, count), kBottom - kTop}));
  }
  built.pdf = page.pdf(options);
  return built;
}

Built threeColumns() {
  Built built = columnsPage(3, {.pixelsPerPoint = 3});
  built.parts = 3;  // each column under 5.5 widths tall: one piece
  built.scale = 3;
  return built;
}

Built fiveColumns() {
  Built built = columnsPage(5, {.pixelsPerPoint = 3});
  built.parts = 10;  // each column about seven widths tall: two pieces
  built.scale = 3;
  return built;
}

Built rotatedThreeColumns() {
  Built built = columnsPage(3, {.pixelsPerPoint = 3, .rotated = true});
  built.parts = 3;
  built.scale = 3;
  return built;
}

// Print drawn as shapes with only a 40 x 20 pixel logo: parts are not drawn at the logo's
// few dots per inch.
Built logoOnly() {
  Built built = columnsPage(3, {.pixelsPerPoint = 0, .logo = true});
  built.parts = 3;
  built.scale = 150.0 / 72;
  return built;
}

// Four columns; a headline over the middle two, with body text above and below it.
Built headlineAcrossColumns() {
  NewspaperPage page;
  const std::vector<double> lefts = columnLefts(36, 576, 4);
  const double width = columnWidth(36, 576, 4);
  const double headlineTop = 380;
  const double headlineSize = 24;
  const double belowTop = headlineTop + headlineSize + 24;
  const std::vector<std::string> column0 = page.bodyText({lefts[0], kTop, width, kBottom - kTop});
  const std::vector<std::string> above1 = page.bodyText({lefts[1], kTop, width, headlineTop - 24 - kTop});
  const std::vector<std::string> above2 = page.bodyText({lefts[2], kTop, width, headlineTop - 24 - kTop});
  const std::vector<std::string> below1 = page.bodyText({lefts[1], belowTop, width, kBottom - belowTop});
  const std::vector<std::string> below2 = page.bodyText({lefts[2], belowTop, width, kBottom - belowTop});
  const std::vector<std::string> column3 = page.bodyText({lefts[3], kTop, width, kBottom - kTop});
  // "BRIDGE" straddles the gutter between the two middle columns.
  const double gutter = lefts[2] - kGutter / 2;
  const double start = gutter - testing::courierWidth("GRAND ", headlineSize) -
                       testing::courierWidth("BRIDGE", headlineSize) / 2;
  const std::string headline = page.line(start, headlineTop + headlineSize, {"GRAND", "BRIDGE", "OPENED"}, headlineSize);
  Built built;
  built.pdf = page.pdf({.pixelsPerPoint = 3});
  for (const auto* part : {&column0, &above1}) built.lines = joinLines(built.lines, *part);
  built.lines.push_back(headline);
  for (const auto* part : {&below1, &above2, &below2, &column3}) built.lines = joinLines(built.lines, *part);
  built.parts = 7;
  built.scale = 3;
  return built;
}

// Boxes of different widths in every band: no gutter runs down the page.
Built fullPageAdvertisement() {
  NewspaperPage page;
  const double widths[] = {100, 350, 220, 480, 160, 300, 420, 260};
  double top = kTop;
  for (const double width : widths) {
    page.picture({36, top, width, 70});
    page.bodyText({36 + width + 10, top, 576 - 46 - width, 70}, 8, 10);
    top += 90;
  }
  return {page.pdf({.pixelsPerPoint = 3}), {}, 0, 0};
}

// Three regular columns and, left of them, a sidebar holding more than a tenth of the text.
Built sidebarOutsideTheGrid() {
  NewspaperPage page;
  page.bodyText({40, kTop, 70, kBottom - kTop});
  for (const double left : {120.0, 272.0, 424.0}) page.bodyText({left, kTop, 138, kBottom - kTop});
  return {page.pdf({.pixelsPerPoint = 3}), {}, 0, 0};
}

struct SplitCase {
  const char* name;
  std::function<Built()> build;
};

const SplitCase kSplitCases[] = {
    {"ThreeColumns", threeColumns},
    {"FiveColumnsCutIntoTwoPiecesEach", fiveColumns},
    {"RotatedPage", rotatedThreeColumns},
    {"OnlyALogoImage", logoOnly},
    {"HeadlineAcrossTwoColumns", headlineAcrossColumns},
    {"FullPageAdvertisement", fullPageAdvertisement},
    {"SidebarOutsideTheGrid", sidebarOutsideTheGrid},
};

std::vector<std::string> splitLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class PageSplits : public ::testing::TestWithParam<SplitCase> {};

TEST_P(PageSplits, FollowThePrintedColumns) {
  const Built built = GetParam().build();
  testing::TempFolder folder;
  std::ofstream(folder / "page.pdf", std::ios::binary) << built.pdf;
  images::PdfDocument document = images::PdfDocument::open(folder / "page.pdf");

  const PageSplit split = splitPage(document, 1);

  if (built.lines.empty()) {
    EXPECT_FALSE(split.parts.has_value());
    return;
  }
  ASSERT_TRUE(split.parts.has_value());
  ASSERT_EQ(split.parts->size(), built.parts);
  std::vector<std::string> lines;
  for (const PagePart& part : *split.parts) {
    lines = joinLines(lines, splitLines(part.ocrText));
    EXPECT_FALSE(part.small);
    const cv::Mat image = images::decodeBase64Image(part.imageBase64);
    EXPECT_NEAR(image.cols, (part.rect.x1 - part.rect.x0) * 612 * built.scale, 1.0);
    EXPECT_NEAR(image.rows, (part.rect.y1 - part.rect.y0) * 792 * built.scale, 1.0);
  }
  EXPECT_EQ(lines, built.lines);
}

INSTANTIATE_TEST_SUITE_P(Pages, PageSplits, ::testing::ValuesIn(kSplitCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillmark::cleanup
