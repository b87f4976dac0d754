/*
 * Tests readJpegHeader, which gets the frame size and whether an Exif segment is present without
 * decoding. It runs on OpenCV-encoded images, on one tagged by the Exif fixture, and on bytes that
 * end or go wrong before any frame header.
 */
#include "core/images/image_codec.hpp"
#include "core/images/jpeg_header.hpp"
#include "tests/core/images/exif_fixture.hpp"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

namespace quillmark::images {
namespace {

std::string jpegOf(const cv::Mat& image, std::vector<int> parameters = {}) {
  std::vector<unsigned char> bytes;
  cv::imencode(".jpg", image, bytes, parameters);
  return std::string(bytes.begin(), bytes.end());
}

TEST(JpegHeader, ReadsTheFrameSizeOfBaselineProgressiveAndGrayJpegs) {
  const cv::Mat colour(300, 500, CV_8UC3, cv::Scalar(10, 200, 90));
  EXPECT_EQ(readJpegHeader(jpegOf(colour))->size, cv::Size(500, 300));
  // Progressive encoding writes a different frame marker, which must be read the same way.
  EXPECT_EQ(readJpegHeader(jpegOf(colour, {cv::IMWRITE_JPEG_PROGRESSIVE, 1}))->size, cv::Size(500, 300));
  EXPECT_EQ(readJpegHeader(jpegOf(cv::Mat(70, 40, CV_8UC1, cv::Scalar(128))))->size, cv::Size(40, 70));
  EXPECT_FALSE(readJpegHeader(jpegOf(colour))->hasExif);
}

TEST(JpegHeader, SeesPastAnExifSegmentAndSaysItIsThere) {
  const std::string tagged = withExifOrientation(jpegOf(cv::Mat(100, 300, CV_8UC3, cv::Scalar::all(200))));
  ASSERT_EQ(decodeImage(tagged).size(), cv::Size(100, 300)) << "the fixture's tag turns the image";
  // decodeImage applies the orientation and gives 100 wide by 300 tall, while the header reports
  // the stored 300 by 100 and flags the Exif segment, so the header size alone need not be the
  // shown size.
  const auto header = readJpegHeader(tagged);
  ASSERT_TRUE(header);
  EXPECT_EQ(header->size, cv::Size(300, 100));
  EXPECT_TRUE(header->hasExif);
}

TEST(JpegHeader, NothingForBytesThatAreNoJpegOrAreCutBeforeTheFrame) {
  const std::string jpeg = jpegOf(cv::Mat(10, 10, CV_8UC3));
  std::vector<unsigned char> png;
  cv::imencode(".png", cv::Mat(10, 10, CV_8UC3), png);
  // Empty bytes, a start marker alone, a cut before the frame, a PNG, and a segment whose declared
  // length of 1 cannot hold its own length field all give no header rather than an exception.
  for (const std::string& bytes : {std::string(), std::string("\xFF\xD8"), jpeg.substr(0, 20),
                                  std::string(png.begin(), png.end()), std::string("\xFF\xD8\xFF\xE0\x00\x01", 6)}) {
    EXPECT_FALSE(readJpegHeader(bytes)) << bytes.size() << " bytes";
  }
}

}  // namespace
}  // namespace quillmark::images
