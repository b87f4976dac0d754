// Images that declare more pixels than a page may have are refused by their declared size,
// before a byte of them is decoded.

#include "core/images/image_codec.hpp"
#include "core/images/pixel_budget.hpp"
#include "core/util/error.hpp"
#include "tests/support/image_headers.hpp"

#include <gtest/gtest.h>
#include <opencv2/imgcodecs.hpp>

namespace quillmark::images {
namespace {

using testing::bigEndian;
using testing::pngHeader;

// A JPEG start and a baseline frame header.
std::string jpegHeader(unsigned width, unsigned height) {
  // Only the start marker and a baseline frame header, with no image data; 17 is the frame
  // segment's length, covering its own length field, precision, height, width and the component
  // bytes, and height is written before width.
  return std::string("\xFF\xD8\xFF\xC0", 4) + bigEndian(17, 2) + "\x08" + bigEndian(height, 2) +
         bigEndian(width, 2) + std::string("\x03\x01\x22\x00\x02\x11\x01\x03\x11\x01", 10);
}

struct BudgetCase {
  const char* name;
  std::string bytes;
  const char* message;
};

class PixelBudget : public ::testing::TestWithParam<BudgetCase> {};

// The exact message must match, with both sides taken from the header, though the bytes hold
// nothing past it to decode.
TEST_P(PixelBudget, RefusesByTheDeclaredSize) {
  try {
    decodeImage(GetParam().bytes);
    FAIL() << "decoded";
  } catch (const util::Error& error) {
    EXPECT_EQ(error.kind(), util::ErrorKind::Invalid);
    EXPECT_EQ(std::string(error.what()), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Images, PixelBudget,
    ::testing::Values(
        BudgetCase{"HugePng", pngHeader(20000, 20000),
                   "The image is 20000 \u00D7 20000 pixels, more than the 100 million pixels a page may have: "
                   "scale it down and add it again"},
        BudgetCase{"HugeJpeg", jpegHeader(60000, 60000),
                   "The image is 60000 \u00D7 60000 pixels, more than the 100 million pixels a page may have: "
                   "scale it down and add it again"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PixelBudget, ARealImageWithinTheBudgetDecodes) {
  std::vector<uchar> png;
  cv::imencode(".png", cv::Mat(3, 5, CV_8UC3, cv::Scalar(1, 2, 3)), png);
  const std::string bytes(png.begin(), png.end());
  // The declared size comes from the header as width by height, 5 by 3 for this 3-row, 5-column
  // image.
  EXPECT_EQ(declaredImageSize(bytes), cv::Size(5, 3));
  EXPECT_EQ(decodeImage(bytes).size(), cv::Size(5, 3));
}

}  // namespace
}  // namespace quillmark::images
