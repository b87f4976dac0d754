/*
 * Checks the page analysis on pages drawn in code. textPage draws rows of filled blocks as words,
 * and onDarkDesk frames a page in a dark border. Each test passes these images through grayValues
 * into detectContentBounds or detectSkew, or through smartAdjust. It then checks the suggested
 * ImageEdits, or applies them with applyEdits and measures the result again. Parameterised suites
 * repeat skew detection over several tilts. They also run every analysis over degenerate images,
 * which must get neutral edits and must not throw.
 */
#include "core/images/apply_edits.hpp"
#include "core/images/content_bounds.hpp"
#include "core/images/geometry.hpp"
#include "core/images/skew.hpp"
#include "core/images/smart_adjust.hpp"
#include "core/images/tone_adjustments.hpp"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace quillmark::images {
namespace {

// A page of dark words in lines on light paper, `ink` and `paper` its two gray levels, with
// blank margins of `marginShare` of each side.
cv::Mat textPage(int width, int height, int ink = 30, int paper = 235, double marginShare = 0.1) {
  // Every channel starts at the paper level, and the word blocks are drawn over it.
  cv::Mat page(height, width, CV_8UC3, cv::Scalar::all(paper));
  const int marginX = static_cast<int>(width * marginShare);
  const int marginY = static_cast<int>(height * marginShare);
  // Rows start every 40 px and words every 70 px, each word a 55 by 14 block. For 600 by 800 with
  // 10% margins, x runs 60, 130 … 480 (seven words) and y runs 80 … 680 (sixteen rows).
  for (int y = marginY; y < height - marginY; y += 40) {
    for (int x = marginX; x < width - marginX; x += 70) {
      cv::rectangle(page, cv::Rect(x, y, 55, 14), cv::Scalar::all(ink), cv::FILLED);
    }
  }
  return page;
}

// The desk is gray 20 on all four sides, so the result is 2 × border larger each way: a 600 by 800
// page with border 150 becomes 900 by 1100.
cv::Mat onDarkDesk(const cv::Mat& page, int border) {
  cv::Mat desk(page.rows + 2 * border, page.cols + 2 * border, CV_8UC3, cv::Scalar::all(20));
  page.copyTo(desk(cv::Rect(border, border, page.cols, page.rows)));
  return desk;
}

TEST(SmartAdjust, CropsAwayADeskAroundThePage) {
  const SmartAdjustResult result = smartAdjust(onDarkDesk(textPage(600, 800), 150));
  ASSERT_TRUE(result.edits.crop) << result.details.dump();
  // applyEdits gets a freshly built copy of the same desk image that was analysed.
  const cv::Mat cropped = applyEdits(onDarkDesk(textPage(600, 800), 150), result.edits);
  // The page is kept whole with a margin, and most of the desk is gone.
  EXPECT_GE(cropped.cols, 600);
  // The bounds allow at most 150 px of the 300 px of desk to survive, summed over both sides.
  EXPECT_LT(cropped.cols, 600 + 150);
  EXPECT_GE(cropped.rows, 800);
  EXPECT_LT(cropped.rows, 800 + 150);
}

TEST(SmartAdjust, LeavesAPageWithoutBorderUncropped) {
  // A margin share of 0 starts the words at the very edge, so there is no blank border at all.
  const cv::Mat edgeToEdge = textPage(600, 800, 30, 235, 0);
  // The exact wording of the note is pinned, not just the absence of a crop.
  EXPECT_EQ(detectContentBounds(grayValues(edgeToEdge)).note,
            "No significant border detected - content fills image");
  EXPECT_FALSE(smartAdjust(edgeToEdge).edits.crop);
  // Margins of 1% leave under 3% of the area to remove: no crop either.
  EXPECT_FALSE(smartAdjust(textPage(600, 800, 30, 235, 0.01)).edits.crop);
}

// Straightening by the detected angle must level the lines, whichever way they lean.
class SkewTest : public ::testing::TestWithParam<double> {};

// Angles are in degrees. The reported angle is the correction, so its sign is opposite to the tilt
// that was applied.
TEST_P(SkewTest, DetectedAngleLevelsTheLines) {
  const double tilt = GetParam();
  const cv::Mat tilted = straighten(textPage(900, 1100), tilt);
  const Skew skew = detectSkew(grayValues(tilted));
  EXPECT_NEAR(skew.angle, -tilt, 0.3);
  EXPECT_GT(skew.confidence, 0.2);
  ImageEdits edits;
  edits.deskewAngle = skew.angle;
  // Feeding the detected angle back as deskewAngle checks that detection and straightening use the
  // same sign convention.
  EXPECT_NEAR(detectSkew(grayValues(applyEdits(tilted, edits))).angle, 0, 0.3);
}

INSTANTIATE_TEST_SUITE_P(Tilts, SkewTest, ::testing::Values(2.0, -2.0, 6.5));

TEST(Skew, ASlightTiltCountsAsLevel) {
  ImageEdits tilt;
  tilt.deskewAngle = 0.2;
  // A 0.2 degree tilt must come back as exactly 0, not as a small angle.
  EXPECT_EQ(detectSkew(grayValues(applyEdits(textPage(900, 1100), tilt))).angle, 0);
}

TEST(SmartAdjust, WideTonalRangeKeepsBrightnessButGetsTheEnhancements) {
  // Ink 5 on paper 250 spans 245 levels. Brightness must stay 0, while the other values are pinned
  // exactly.
  const SmartAdjustResult result = smartAdjust(textPage(600, 800, 5, 250));
  EXPECT_EQ(result.edits.brightness, 0);
  EXPECT_EQ(result.edits.contrast, 25);
  EXPECT_TRUE(result.edits.grayscale);
  EXPECT_EQ(result.edits.localContrast, 5);
  EXPECT_EQ(result.edits.sharpen, 40);
}

TEST(SmartAdjust, FadedPageIsLifted) {
  // Ink 150 on paper 200: range 50, mid 175.
  const cv::Mat faded = textPage(600, 800, 150, 200);
  const SmartAdjustResult result = smartAdjust(faded);
  EXPECT_EQ(result.edits.contrast, 60);     // min(60, (230 / 50 - 1) x 40)
  EXPECT_EQ(result.edits.brightness, -23);  // (128 - 175) / 2 = -23.5, rounded half up
  // smartAdjustForAll returns ImageEdits directly, with no details record, and its sharpen and
  // localContrast values can differ from smartAdjust's.
  const ImageEdits all = smartAdjustForAll(faded);
  EXPECT_EQ(all.localContrast, 18);  // round(5 + (150 - 50) / 150 x 20)
  EXPECT_EQ(all.sharpen, 45);
}

struct DegenerateCase {
  const char* name;
  cv::Mat image;
};

class DegenerateTest : public ::testing::TestWithParam<DegenerateCase> {};

TEST_P(DegenerateTest, GetsTheNeutralEdits) {
  const cv::Mat& image = GetParam().image;
  // ImageEdits{} is the neutral record, so any suggested change at all fails this.
  EXPECT_EQ(smartAdjust(image).edits, ImageEdits{});
  EXPECT_EQ(smartAdjustForAll(image), ImageEdits{});
  EXPECT_NO_THROW(detectContentBounds(grayValues(image)));
  EXPECT_NO_THROW(detectSkew(grayValues(image)));
}

// The cases are a single pixel, a 3-row strip, one uniform colour and pure white. The lambda names
// each instance after its name field.
INSTANTIATE_TEST_SUITE_P(
    Images, DegenerateTest,
    ::testing::Values(DegenerateCase{"OnePixel", cv::Mat(1, 1, CV_8UC3, cv::Scalar::all(90))},
                      DegenerateCase{"ThinStrip", cv::Mat(3, 500, CV_8UC3, cv::Scalar::all(0))},
                      DegenerateCase{"OneColour", cv::Mat(400, 300, CV_8UC3, cv::Scalar(40, 80, 120))},
                      DegenerateCase{"White", cv::Mat(400, 300, CV_8UC3, cv::Scalar::all(255))}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace quillmark::images
