/*
 * Tests how pages are prepared for upload and how thumbnails are made: fitForUpload on base64
 * JPEGs, fitPixelsForUpload and uploadSize on pixels, encodePageForSending, and the queue and
 * result thumbnails. Inputs are synthetic, with solid colours for size checks and random noise
 * where a JPEG must stay too large after compression. The pixel and JPEG paths must agree on
 * sizes, and on bytes for pages that already fit.
 */
#include "core/images/image_codec.hpp"
#include "core/images/page_encoding.hpp"
#include "core/images/thumbnails.hpp"
#include "core/util/base64.hpp"
#include "core/util/error.hpp"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace quillmark::images {
namespace {

// Plain base64 without a data: prefix, at JPEG quality 0.95.
std::string jpegOf(const cv::Mat& image) { return util::base64Encode(encodeJpeg(image, 0.95)); }

cv::Mat noise(int width, int height) {
  cv::Mat image(height, width, CV_8UC3);
  // randu's upper bound is exclusive, so 256 lets every byte value occur.
  cv::randu(image, cv::Scalar::all(0), cv::Scalar::all(256));
  return image;
}

TEST(FitForUpload, ShrinksTheLongestSideTo3072AndKeepsSmallerPagesAsTheyAre) {
  const std::string large = jpegOf(cv::Mat(3000, 4000, CV_8UC3, cv::Scalar(200, 200, 200)));
  // 4000 × 3000 scales by 3072 / 4000 = 0.768 to 3072 × 2304; a page already within the limits
  // comes back as the identical string.
  EXPECT_EQ(decodeBase64Image(fitForUpload(large)).size(), cv::Size(3072, 2304));
  const std::string small = jpegOf(cv::Mat(1500, 2000, CV_8UC3, cv::Scalar(200, 200, 200)));
  EXPECT_EQ(fitForUpload(small), small);
}

TEST(FitForUpload, BringsATooHeavyPageUnderTheLimit) {
  // Noise does not compress: about 14 MiB of base64 at this size.
  const std::string heavy = jpegOf(noise(3000, 2400));
  // The assertion makes sure the input really exceeds the limit, so the shrinking path is what
  // runs.
  ASSERT_GT(heavy.size(), UploadLimits::kMaxBase64Chars);
  const std::string fitted = fitForUpload(heavy);
  EXPECT_LE(fitted.size(), UploadLimits::kMaxBase64Chars);
  const cv::Mat image = decodeBase64Image(fitted);
  // The width-to-height ratio must stay within 0.01 of 3000 / 2400 = 1.25.
  EXPECT_NEAR(static_cast<double>(image.cols) / image.rows, 3000.0 / 2400.0, 0.01);
}

TEST(FitForUpload, PassesAFittingJpegThroughWithoutDecodingIt) {
  // The frame header says 2000 x 1500; what follows it is not a decodable image any more.
  std::string jpeg = encodeJpeg(cv::Mat(1500, 2000, CV_8UC3, cv::Scalar(200, 200, 200)), 0.95);
  // Halving the bytes keeps the frame header, so a fitting JPEG passes through undecoded, while
  // bytes with no frame header throw.
  jpeg.resize(jpeg.size() / 2);
  const std::string cut = util::base64Encode(jpeg);
  EXPECT_EQ(fitForUpload(cut), cut);
  EXPECT_THROW(fitForUpload(util::base64Encode("\xFF\xD8\xFF\xE0 cut short")), util::Error);
}

struct PixelsCase {
  const char* name;
  cv::Size source;
  cv::Size expected;
};

class FitPixelsTest : public ::testing::TestWithParam<PixelsCase> {};

// Pixels in hand follow the rule a JPEG of them would: a page that fits is the very JPEG
// fitForUpload passes through, a larger one comes out at the size fitForUpload gives it.
TEST_P(FitPixelsTest, GivesWhatFitForUploadGivesTheirJpeg) {
  const PixelsCase& c = GetParam();
  cv::Mat page(c.source, CV_8UC3, cv::Scalar(230, 230, 230));
  cv::line(page, {0, 0}, {c.source.width - 1, c.source.height - 1}, cv::Scalar(20, 20, 20), 9);
  const std::string fromPixels = fitPixelsForUpload(page);
  const std::string fromJpeg = fitForUpload(jpegOf(page));
  // For Letter at 300 dpi the longest side 3300 becomes 3072 and the width 2550 × 3072 / 3300 =
  // 2373.8, rounded to 2374.
  EXPECT_EQ(uploadSize(c.source), c.expected);
  EXPECT_EQ(decodeBase64Image(fromPixels).size(), c.expected);
  EXPECT_EQ(decodeBase64Image(fromJpeg).size(), c.expected);
  // Equal strings for a fitting page mean the pixels are encoded exactly as jpegOf encodes them
  // and fitForUpload then passes that through.
  if (c.source == c.expected) {
    EXPECT_EQ(fromPixels, fromJpeg);
  }
}

INSTANTIATE_TEST_SUITE_P(Pages, FitPixelsTest,
                         ::testing::Values(PixelsCase{"Fits", {2000, 1500}, {2000, 1500}},
                                           PixelsCase{"LandscapeTooWide", {4000, 3000}, {3072, 2304}},
                                           PixelsCase{"LetterAt300Dpi", {2550, 3300}, {2374, 3072}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FitPixelsForUpload, BringsTooHeavyPixelsUnderTheLimit) {
  const cv::Mat heavy = noise(3000, 2400);
  const std::string fitted = fitPixelsForUpload(heavy);
  EXPECT_LE(fitted.size(), UploadLimits::kMaxBase64Chars);
  // The noise page must come out the size fitForUpload gives its JPEG.
  EXPECT_EQ(decodeBase64Image(fitted).size(), decodeBase64Image(fitForUpload(jpegOf(heavy))).size());
}

TEST(EncodePageForSending, FailsOnBytesThatAreNoImage) {
  for (const std::string& bytes : {std::string(), std::string("%PDF-1.4 not an image"),
                                  std::string("\xFF\xD8\xFF\xE0 cut short")}) {
    try {
      // Empty bytes, PDF text and a truncated JPEG all give the same fixed message.
      encodePageForSending(bytes, ImageEdits{});
      ADD_FAILURE() << "decoded " << bytes;
    } catch (const util::Error& error) {
      EXPECT_STREQ(error.what(), "Failed to load image");
    }
  }
}

TEST(EncodePageForSending, TransparentPixelsBecomeWhite) {
  cv::Mat bgra(10, 10, CV_8UC4, cv::Scalar(0, 0, 0, 0));
  // The left five columns become opaque black; the right half stays fully transparent.
  bgra(cv::Rect(0, 0, 5, 10)).setTo(cv::Scalar(0, 0, 0, 255));
  std::vector<unsigned char> png;
  cv::imencode(".png", bgra, png);
  const cv::Mat sent = decodeBase64Image(
      encodePageForSending(std::string(png.begin(), png.end()), ImageEdits{}));
  // The transparent half must come out white rather than the black stored under it, and the opaque
  // half stays black; the bounds allow for JPEG error.
  EXPECT_GT(sent.at<cv::Vec3b>(5, 8)[0], 245);
  EXPECT_LT(sent.at<cv::Vec3b>(5, 1)[0], 10);
}

struct ThumbnailCase {
  const char* name;
  cv::Size source;
  cv::Size expected;
  const char* format = ".png";  // JPEGs large enough are decoded reduced
};

class QueueThumbnailTest : public ::testing::TestWithParam<ThumbnailCase> {};

TEST_P(QueueThumbnailTest, FitsTheEightyPixelBox) {
  const ThumbnailCase& c = GetParam();
  std::vector<unsigned char> bytes;
  cv::imencode(c.format, cv::Mat(c.source, CV_8UC3, cv::Scalar(10, 120, 240)), bytes);
  const std::string thumbnail = makeQueueThumbnail(std::string(bytes.begin(), bytes.end()));
  ASSERT_TRUE(thumbnail.starts_with("data:image/jpeg;base64,"));
  const cv::Mat decoded = decodeBase64Image(thumbnail);
  EXPECT_EQ(decoded.size(), c.expected);
  // The middle pixel's red channel, 240 in the source, must survive within JPEG error.
  EXPECT_NEAR(decoded.at<cv::Vec3b>(decoded.rows / 2, decoded.cols / 2)[2], 240, 8);
}

// The longer side becomes 80 and the shorter is scaled and rounded down, never below 1: 300 × 900
// gives 80 × 300 / 900 = 26.7 → 26 wide, 1700 × 2200 gives 61.8 → 61, 5000 × 2 gives 1, and a 1 ×
// 1 image is enlarged to 80 × 80.
INSTANTIATE_TEST_SUITE_P(Images, QueueThumbnailTest,
                         ::testing::Values(ThumbnailCase{"OnePixelIsEnlarged", {1, 1}, {80, 80}},
                                           ThumbnailCase{"Wide", {4000, 1000}, {80, 20}},
                                           ThumbnailCase{"Tall", {300, 900}, {26, 80}},
                                           ThumbnailCase{"Sliver", {5000, 2}, {80, 1}},
                                           ThumbnailCase{"ScanJpeg", {1700, 2200}, {61, 80}, ".jpg"},
                                           ThumbnailCase{"SliverJpeg", {5000, 2}, {80, 1}, ".jpg"},
                                           ThumbnailCase{"TinyJpeg", {3, 2}, {80, 53}, ".jpg"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ResultThumbnail, IsTwoHundredWideInProportion) {
  const std::string page = "data:image/jpeg;base64," + jpegOf(cv::Mat(1000, 800, CV_8UC3));
  // An 800 × 1000 page becomes 200 wide and 1000 × 200 / 800 = 250 tall; this call passes a data
  // URL, the next test plain base64.
  EXPECT_EQ(decodeBase64Image(makeResultThumbnail(page)).size(), cv::Size(200, 250));
}

// A large JPEG is decoded at an eighth of its size: the thumbnail keeps the full size's
// proportions (2374 / 8 rounds up to 297) and its pixels.
TEST(ResultThumbnail, OfALargePageHasTheFullSizesProportionsAndPixels) {
  cv::Mat page(3072, 2374, CV_8UC3, cv::Scalar(255, 255, 255));
  page(cv::Rect(0, 0, 1187, 3072)).setTo(cv::Scalar(0, 0, 0));
  const cv::Mat thumbnail = decodeBase64Image(makeResultThumbnail(jpegOf(page)));
  // From the reduced 297 × 384, 384 × 200 / 297 = 258.6 gives 258 rows; the left half is black, so
  // column 40 is dark and column 160 light.
  ASSERT_EQ(thumbnail.size(), cv::Size(200, 258));
  EXPECT_LT(thumbnail.at<cv::Vec3b>(129, 40)[0], 20);
  EXPECT_GT(thumbnail.at<cv::Vec3b>(129, 160)[0], 235);
}

}  // namespace
}  // namespace quillmark::images
