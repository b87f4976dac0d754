// The product's JPEG and PNG codecs against OpenCV's, which a browser agrees with: the same
// pixels for every orientation tag and PNG layout, and the same refusal of bytes that are no image.

#include "core/images/image_codec.hpp"
#include "core/platform/png_codec.hpp"
#include "core/util/error.hpp"
#include "tests/core/images/exif_fixture.hpp"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

namespace quillmark::images {
namespace {

// Returns OpenCV's encoding as a byte string, the form decodeImage takes.
std::string encoded(const char* format, const cv::Mat& image, const std::vector<int>& parameters = {}) {
  std::vector<unsigned char> bytes;
  cv::imencode(format, image, bytes, parameters);
  return std::string(bytes.begin(), bytes.end());
}

// Wraps the bytes as one CV_8U row without copying them. const_cast is needed only because the
// cv::Mat constructor takes a non-const pointer. imdecode applies EXIF orientation unless told
// otherwise, so this is the expected result for tagged JPEGs.
cv::Mat reference(const std::string& bytes, int flags = cv::IMREAD_COLOR) {
  return cv::imdecode(cv::Mat(1, static_cast<int>(bytes.size()), CV_8U, const_cast<char*>(bytes.data())), flags);
}

// No two quarters alike, so every turn and mirror shows.
cv::Mat asymmetricImage(int type = CV_8UC3) {
  // The image is 80 by 48 on white: the top-left quarter is red with alpha 255, the bottom-right
  // is blue with alpha 128, and the 16-px left strip of the bottom half is green with alpha 0. The
  // fourth Scalar value only matters for 4-channel types.
  cv::Mat image(48, 80, type, cv::Scalar::all(255));
  image(cv::Rect(0, 0, 40, 24)).setTo(cv::Scalar(0, 0, 200, 255));
  image(cv::Rect(40, 24, 40, 24)).setTo(cv::Scalar(200, 0, 0, 128));
  image(cv::Rect(0, 24, 16, 24)).setTo(cv::Scalar(0, 160, 0, 0));
  return image;
}

// This is the largest per-channel difference. A size or type mismatch returns 1e9 so that no
// tolerance can pass.
double largestDifference(const cv::Mat& a, const cv::Mat& b) {
  if (a.size() != b.size() || a.type() != b.type()) return 1e9;
  return cv::norm(a, b, cv::NORM_INF);
}

TEST(ImageCodec, JpegsAreTurnedAsTheirOrientationTagSays) {
  const std::string jpeg = encoded(".jpg", asymmetricImage(), {cv::IMWRITE_JPEG_QUALITY, 100});
  // Every orientation from 1 to 8 is written in both byte orders, and each must match OpenCV's
  // turned decode within 1 level.
  for (char orientation = 1; orientation <= 8; ++orientation) {
    for (const bool littleEndian : {false, true}) {
      const std::string tagged = withExifOrientation(jpeg, orientation, littleEndian);
      EXPECT_LE(largestDifference(decodeImage(tagged), reference(tagged)), 1)
          << "orientation " << int(orientation) << (littleEndian ? " little-endian" : " big-endian");
    }
  }
  // Orientation 9 is compared with the untagged JPEG, so it must be ignored.
  EXPECT_LE(largestDifference(decodeImage(withExifOrientation(jpeg, 9)), reference(jpeg)), 1)
      << "an orientation out of range leaves the image as stored";
}

TEST(ImageCodec, DecodesEveryJpegAndPngLayoutOntoWhite) {
  const cv::Mat colour = asymmetricImage();
  cv::Mat grey;
  cv::cvtColor(colour, grey, cv::COLOR_BGR2GRAY);
  cv::Mat deep;
  // Scaling by 257 maps 255 exactly to 65535, so the 16-bit PNG must decode back to the 8-bit
  // values with no tolerance.
  colour.convertTo(deep, CV_16U, 257.0);
  const cv::Mat translucent = asymmetricImage(CV_8UC4);
  cv::Mat deepTranslucent;
  translucent.convertTo(deepTranslucent, CV_16U, 257.0);
  cv::Mat flattened(translucent.size(), CV_8UC3);
  // This composites over white as c·a/255 + 255 − a. For blue 200 at alpha 128: 100.39 + 127 =
  // 227.39, saturate_cast gives 227. Alpha 0 gives pure white.
  for (int y = 0; y < translucent.rows; ++y) {
    for (int x = 0; x < translucent.cols; ++x) {
      const cv::Vec4b pixel = translucent.at<cv::Vec4b>(y, x);
      for (int c = 0; c < 3; ++c) {
        flattened.at<cv::Vec3b>(y, x)[c] = cv::saturate_cast<uchar>(pixel[c] * pixel[3] / 255.0 + 255 - pixel[3]);
      }
    }
  }
  cv::Mat greyAsColour;
  cv::cvtColor(grey, greyAsColour, cv::COLOR_GRAY2BGR);
  // JPEG cases are checked against OpenCV's decode of the same bytes. Lossless PNG cases are
  // checked against the source pixels exactly, and grey must come back as three equal channels.
  // Alpha cases allow 1 for rounding in the blend.
  const struct {
    const char* name;
    std::string bytes;
    cv::Mat expected;
    double tolerance;
  } cases[] = {
      {"baseline JPEG", encoded(".jpg", colour, {cv::IMWRITE_JPEG_QUALITY, 95}), reference(encoded(".jpg", colour, {cv::IMWRITE_JPEG_QUALITY, 95})), 1},
      {"progressive JPEG", encoded(".jpg", colour, {cv::IMWRITE_JPEG_PROGRESSIVE, 1}), reference(encoded(".jpg", colour, {cv::IMWRITE_JPEG_PROGRESSIVE, 1})), 1},
      {"grey JPEG", encoded(".jpg", grey), reference(encoded(".jpg", grey)), 1},
      {"8-bit PNG", encoded(".png", colour), colour, 0},
      {"grey PNG", encoded(".png", grey), greyAsColour, 0},
      {"16-bit PNG", encoded(".png", deep), colour, 0},
      {"PNG with alpha", encoded(".png", translucent), flattened, 1},
      {"16-bit PNG with alpha", encoded(".png", deepTranslucent), flattened, 1},
  };
  for (const auto& c : cases) {
    EXPECT_LE(largestDifference(decodeImage(c.bytes), c.expected), c.tolerance) << c.name;
  }
}

TEST(ImageCodec, EncodesJpegsAtTheQualityAskedAndPngsLosslessly) {
  cv::Mat page(300, 200, CV_8UC3);
  cv::randu(page, 0, 255);
  // Quality is a fraction from 0 to 1, and 0.9 must give byte-for-byte OpenCV's quality-90 file.
  const std::string low = encodeJpeg(page, 0.5);
  const std::string high = encodeJpeg(page, 0.95);
  // On random noise, a lower quality must give a smaller file.
  EXPECT_LT(low.size(), high.size());
  EXPECT_LE(largestDifference(decodeImage(high), reference(high)), 0) << "the same pixels as OpenCV reads";
  EXPECT_EQ(encodeJpeg(page, 0.9), encoded(".jpg", page, {cv::IMWRITE_JPEG_QUALITY, 90}))
      << "the same bytes as before the codec moved to libjpeg-turbo";
  cv::Mat rgb;
  cv::cvtColor(page, rgb, cv::COLOR_BGR2RGB);
  // PixelOrder::Rgb marks the channels as red first. The encoder must then produce bytes identical
  // to the BGR encode of the same picture.
  EXPECT_EQ(encodeJpeg(rgb, 0.95, platform::PixelOrder::Rgb), high) << "pixels drawn as RGB make the same JPEG";
  // encodePng must round-trip 3-channel, 4-channel and 1-channel images exactly. IMREAD_UNCHANGED
  // keeps the alpha and single channel when reading back.
  for (const cv::Mat& image : {page, asymmetricImage(CV_8UC4), cv::Mat(7, 9, CV_8UC1, cv::Scalar(77))}) {
    EXPECT_EQ(largestDifference(reference(platform::encodePng(image), cv::IMREAD_UNCHANGED), image), 0);
  }
}

TEST(ImageCodec, RefusesBytesThatAreNoImageWithTheSameMessage) {
  const std::string png = encoded(".png", asymmetricImage());
  std::string badChecksum = png;
  badChecksum[29] ^= 0x55;  // IHDR's CRC
  // These are foreign formats, a truncated PNG, a PNG with one corrupted byte, and a JPEG-like
  // start followed by filler. Every case must raise a util::Error of kind Format with the one
  // message "Failed to load image".
  const std::string cases[] = {
      "GIF89a\x01\x00\x01\x00",
      "BM" + std::string(60, '\0'),
      png.substr(0, png.size() / 2),
      badChecksum,
      std::string("\xFF\xD8\xFF\xDB", 4) + std::string(100, '\x07'),
  };
  for (const std::string& bytes : cases) {
    try {
      decodeImage(bytes);
      // This is reached only when nothing was thrown; it shows the first 8 bytes of the case that
      // was accepted.
      ADD_FAILURE() << "decoded " << bytes.substr(0, 8);
    } catch (const util::Error& error) {
      EXPECT_EQ(error.kind(), util::ErrorKind::Format);
      EXPECT_STREQ(error.what(), "Failed to load image");
    }
  }
}

}  // namespace
}  // namespace quillmark::images
