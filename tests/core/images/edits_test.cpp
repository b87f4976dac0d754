/*
 * Tests the ImageEdits record and applyEdits. The record half covers the JSON round trip,
 * normalisation and the validation that editsFromJson performs. The pixel half runs single colours
 * through each tone step against worked formulas, then checks sharpening, adaptive contrast,
 * quarter turns, straightening and crop geometry. Most edits are built through editsFromJson, so
 * every pixel test also passes the same validation. The last test draws a crop on the frame made
 * by cropFrameEdits and checks that applyEdits cuts out what lay beneath it.
 */
#include "core/images/apply_edits.hpp"
#include "core/images/geometry.hpp"
#include "core/images/image_edits.hpp"
#include "core/images/rounding.hpp"
#include "core/util/error.hpp"

#include <gtest/gtest.h>
#include <opencv2/imgproc.hpp>

namespace quillmark::images {
namespace {

// cv::Scalar takes the channels in the same blue, green, red order as the Vec3b.
cv::Mat solid(int width, int height, cv::Vec3b bgr) {
  return cv::Mat(height, width, CV_8UC3, cv::Scalar(bgr[0], bgr[1], bgr[2]));
}

// Halves go toward positive infinity, so −2.5 becomes −2, where std::round would give −3. −2.51 is
// not a half and still goes to −3.
TEST(Rounding, HalvesRoundUpAlsoBelowZero) {
  EXPECT_EQ(roundHalfUp(2.5), 3);
  EXPECT_EQ(roundHalfUp(-2.5), -2);
  EXPECT_EQ(roundHalfUp(-0.5), 0);
  EXPECT_EQ(roundHalfUp(-2.51), -3);
}

TEST(ImageEdits, RecordsSurviveTheirJsonForm) {
  ImageEdits edits;
  edits.rotation = 270;
  edits.deskewAngle = -2.5;
  edits.crop = CropRect{5, 6.5, 90, 80};
  edits.contrast = 25;
  edits.grayscale = true;
  edits.localContrast = 5;
  // Every field, including the fractional crop, must survive the JSON round trip exactly.
  EXPECT_EQ(editsFromJson(editsToJson(edits)), edits);
  EXPECT_TRUE(hasEdits(edits));
  // An empty object gives a record with nothing set, which hasEdits treats as no edits.
  EXPECT_FALSE(hasEdits(editsFromJson(nlohmann::json::object())));
  // A negative quarter turn is normalised: −90 is stored as 270.
  EXPECT_EQ(editsFromJson({{"rotation", -90}}).rotation, 270);
}

class InvalidEditsTest : public ::testing::TestWithParam<const char*> {};

TEST_P(InvalidEditsTest, IsRefusedBeforeItReachesThePixels) {
  EXPECT_THROW(editsFromJson(nlohmann::json::parse(GetParam())), util::Error) << GetParam();
}

// Each value breaks a different rule: not an object, a rotation of 45, a deskew of 20, a
// brightness as a string, a contrast above 100, grayscale as a number, a crop reaching 50 + 60 =
// 110%, a zero-width crop and a negative sharpen.
INSTANTIATE_TEST_SUITE_P(Records, InvalidEditsTest,
                         ::testing::Values(R"([])", R"({"rotation": 45})",
                                           R"({"deskewAngle": 20})", R"({"brightness": "5"})",
                                           R"({"contrast": 101})", R"({"grayscale": 1})",
                                           R"({"crop": {"x": 50, "y": 0, "width": 60, "height": 10}})",
                                           R"({"crop": {"x": 0, "y": 0, "width": 0, "height": 10}})",
                                           R"({"sharpen": -1})"));

// One pixel through each tone step, against the product's formulas worked by hand.
struct ToneCase {
  const char* name;
  cv::Vec3b bgr;
  nlohmann::json edits;
  cv::Vec3b expected;
};

class ToneTest : public ::testing::TestWithParam<ToneCase> {};

TEST_P(ToneTest, FollowsTheFormula) {
  const ToneCase& c = GetParam();
  // The 4 by 4 image is uniform, so pixel (1, 1) stands for all of them.
  const cv::Mat result = applyEdits(solid(4, 4, c.bgr), editsFromJson(c.edits));
  EXPECT_EQ(result.at<cv::Vec3b>(1, 1), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Pixels, ToneTest,
    ::testing::Values(
        // 0.299 * 200 + 0.587 * 100 + 0.114 * 50 = 124.2
        ToneCase{"Grayscale", {50, 100, 200}, {{"grayscale", true}}, {124, 124, 124}},
        // B = 20 / 100 * 255 = 51: 100 + 51
        ToneCase{"Brightness", {100, 100, 100}, {{"brightness", 20}}, {151, 151, 151}},
        // F = 259 * 305 / (255 * 209) = 1.482221...: F * (100 - 128) + 128 = 86.498 -> 86
        ToneCase{"Contrast", {100, 100, 100}, {{"contrast", 50}}, {86, 86, 86}},
        // Effective brightness -5 * (1 - 100 / 200) = -2.5 rounds up to -2: 100 - 5.1
        ToneCase{"BrightnessSoftenedByAdaptiveContrast", {100, 100, 100},
                 {{"brightness", -5}, {"localContrast", 100}}, {95, 95, 95}},
        ToneCase{"ClampsAtWhite", {250, 10, 128}, {{"brightness", 100}}, {255, 255, 255}}),
    [](const auto& info) { return std::string(info.param.name); });

// A sharpen of 60 alone must leave every checked pixel gray: on the paper, beside the black stripe
// (columns 8 to 11) and inside it.
TEST(ApplyEdits, SharpeningDropsColourEvenWithGrayscaleOff) {
  cv::Mat page = solid(20, 20, {40, 90, 200});
  cv::rectangle(page, cv::Rect(8, 0, 4, 20), cv::Scalar(0, 0, 0), cv::FILLED);
  const cv::Mat sharpened = applyEdits(page, editsFromJson({{"sharpen", 60}}));
  for (const cv::Point p : {cv::Point(2, 5), cv::Point(7, 5), cv::Point(10, 5)}) {
    const cv::Vec3b pixel = sharpened.at<cv::Vec3b>(p);
    EXPECT_TRUE(pixel[0] == pixel[1] && pixel[1] == pixel[2]) << p;
  }
  // Beside the stripe the paper is pushed brighter than its gray value (113).
  EXPECT_GT(sharpened.at<cv::Vec3b>(7, 5)[0], 113);
}

TEST(ApplyEdits, AdaptiveContrastSpreadsAFadedPageAndLeavesAFlatOneAlone) {
  cv::Mat faded(96, 96, CV_8UC3);
  // The columns step from 150 to 173, a span of only 23 levels. A localContrast of 50 must spread
  // this to more than 30.
  for (int x = 0; x < 96; ++x) faded.col(x).setTo(cv::Scalar::all(150 + x / 4));  // 150..173
  double low, high;
  cv::minMaxLoc(applyEdits(faded, editsFromJson({{"localContrast", 50}})).reshape(1), &low, &high);
  EXPECT_GT(high - low, 30);
  const cv::Mat flat = solid(70, 40, {170, 170, 170});
  // Even at full strength, a uniform image must stay uniform.
  const cv::Mat result = applyEdits(flat, editsFromJson({{"localContrast", 100}}));
  cv::minMaxLoc(result.reshape(1), &low, &high);
  EXPECT_EQ(high - low, 0);
}

TEST(ApplyEdits, QuarterTurnsAreClockwiseAndLossless) {
  // The page is 30 wide and 20 high. After a clockwise quarter turn it is 20 by 30, and the
  // top-left mark lands at row 0, column 19.
  cv::Mat page = solid(30, 20, {255, 255, 255});
  page.at<cv::Vec3b>(0, 0) = {0, 0, 255};  // a red mark top left
  const cv::Mat turned = applyEdits(page, editsFromJson({{"rotation", 90}}));
  ASSERT_EQ(turned.size(), cv::Size(20, 30));
  EXPECT_EQ(turned.at<cv::Vec3b>(0, 19), cv::Vec3b(0, 0, 255));  // now top right
  // Turning by 270 after 90 must restore every pixel exactly, so quarter turns never resample.
  const cv::Mat back = applyEdits(turned, editsFromJson({{"rotation", 270}}));
  EXPECT_EQ(cv::norm(back, page, cv::NORM_INF), 0);
}

TEST(ApplyEdits, StraighteningGrowsTheCanvasAndFillsCornersWhite) {
  const cv::Mat page = solid(400, 300, {0, 0, 0});
  const cv::Mat straightened = applyEdits(page, editsFromJson({{"deskewAngle", -10}}));
  // ceil(400 cos 10 + 300 sin 10) by ceil(400 sin 10 + 300 cos 10): 446.02 by 364.90
  EXPECT_EQ(straightened.size(), cv::Size(447, 365));
  // The corner outside the turned page is white fill, while the centre, row 182 and column 223 of
  // 365 by 447, is still the black page.
  EXPECT_EQ(straightened.at<cv::Vec3b>(0, 0), cv::Vec3b(255, 255, 255));
  EXPECT_EQ(straightened.at<cv::Vec3b>(182, 223), cv::Vec3b(0, 0, 0));
}

TEST(ApplyEdits, CropTakesFloorOfPercentOfTheTurnedImage) {
  const cv::Mat page = solid(200, 100, {255, 255, 255});
  const ImageEdits edits = editsFromJson(
      {{"rotation", 90}, {"crop", {{"x", 10.9}, {"y", 25}, {"width", 50.5}, {"height", 33.3}}}});
  // The turned image is 100 x 200: x 10, y 50, 50 x 66.
  EXPECT_EQ(applyEdits(page, edits).size(), cv::Size(50, 66));
  // x = floor(10.9% of 100) = 10, y = floor(25% of 200) = 50, width = floor(50.5) = 50, height =
  // floor(66.6) = 66.
  EXPECT_EQ(cropPixels({100, 200}, *edits.crop), cv::Rect(10, 50, 50, 66));
  // A sliver of a tiny image still keeps one pixel.
  EXPECT_EQ(cropPixels({3, 3}, {99, 99, 1, 1}), cv::Rect(2, 2, 1, 1));
}

// A crop drawn over the straightened preview must cut out what was under it.
TEST(ApplyEdits, CropDrawnOnTheStraightenedPreviewLandsWhereDrawn) {
  cv::Mat page = solid(600, 400, {255, 255, 255});
  // A black 60 by 40 mark on the white 600 by 400 page is the target the crop must land on.
  cv::rectangle(page, cv::Rect(420, 260, 60, 40), cv::Scalar(0, 0, 0), cv::FILLED);
  ImageEdits edits = editsFromJson({{"rotation", 90}, {"deskewAngle", 8}});
  // The preview is built from cropFrameEdits(edits), not from edits, so it shows the frame a crop
  // is drawn on after the turn and the 8 degree straightening.
  const cv::Mat preview = applyEdits(page, cropFrameEdits(edits));
  cv::Mat ink;
  // Pixels of 60 or less in all channels are the mark. Its bounding box in preview pixels becomes
  // the crop in percent of the preview.
  cv::inRange(preview, cv::Scalar::all(0), cv::Scalar::all(60), ink);
  const cv::Rect drawn = cv::boundingRect(ink);
  edits.crop = CropRect{drawn.x * 100.0 / preview.cols, drawn.y * 100.0 / preview.rows,
                        drawn.width * 100.0 / preview.cols, drawn.height * 100.0 / preview.rows};
  const cv::Mat cropped = applyEdits(page, edits);
  // A mean blue channel below 90 means the crop is mostly the black mark. A crop that landed on
  // paper would average near 255.
  EXPECT_LT(cv::mean(cropped)[0], 90) << "the crop missed the mark drawn around";
}

}  // namespace
}  // namespace quillmark::images
