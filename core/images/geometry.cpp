/*
 * Geometric helpers for applying edits: exact quarter turns, bilinear straightening onto a white
 * canvas large enough for the rotated bounds, and conversion of a percent crop into a pixel
 * rectangle. straighten sizes its canvas with straightenedSize and maps the source centre onto the
 * canvas centre.
 */
#include "core/images/geometry.hpp"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quillmark::images {
namespace {

const cv::Scalar kWhite(255, 255, 255);

// Products like 1000 * cos(0) land a hair above an integer; ceil must not add a pixel.
constexpr double kCeilTolerance = 1e-9;

// Floors rather than rounds, so 33.3% of 10 pixels gives 3.
int floorPercent(double percent, int extent) {
  return static_cast<int>(std::floor(percent / 100.0 * extent));
}

}  // namespace

cv::Mat rotateQuarterTurns(const cv::Mat& image, int degrees) {
  cv::Mat rotated;
  // Normalises negatives, so -90 becomes 270; an angle that is not a multiple of 90 reaches
  // default and is returned untouched.
  switch (((degrees % 360) + 360) % 360) {
    case 90:
      cv::rotate(image, rotated, cv::ROTATE_90_CLOCKWISE);
      return rotated;
    case 180:
      cv::rotate(image, rotated, cv::ROTATE_180);
      return rotated;
    case 270:
      cv::rotate(image, rotated, cv::ROTATE_90_COUNTERCLOCKWISE);
      return rotated;
    default:
      return image;
  }
}

cv::Size straightenedSize(cv::Size size, double degrees) {
  const double radians = std::abs(degrees) * std::numbers::pi / 180.0;
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  // At 90 degrees on 1000 x 500, cos is about 6e-17, so the width is ceil(500 + 6e-14 - 1e-9) =
  // 500, not 501, and the height is 1000.
  return {static_cast<int>(std::ceil(size.width * c + size.height * s - kCeilTolerance)),
          static_cast<int>(std::ceil(size.width * s + size.height * c - kCeilTolerance))};
}

cv::Mat straighten(const cv::Mat& image, double degrees) {
  const cv::Size canvas = straightenedSize(image.size(), degrees);
  const double radians = degrees * std::numbers::pi / 180.0;
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  // Pixel centres sit at integer coordinates in OpenCV, so the centre of a w-wide image is at
  // (w - 1) / 2. With y pointing down, this matrix turns clockwise on screen.
  const cv::Point2d from((image.cols - 1) / 2.0, (image.rows - 1) / 2.0);
  const cv::Point2d to((canvas.width - 1) / 2.0, (canvas.height - 1) / 2.0);
  // The translation column makes the matrix send `from` to `to`: c * from.x - s * from.y plus it
  // equals to.x, and likewise for y.
  const cv::Matx23d transform(c, -s, to.x - (c * from.x - s * from.y),
                              s, c, to.y - (s * from.x + c * from.y));
  cv::Mat straightened;
  // Canvas areas that no source pixel covers are filled with white.
  cv::warpAffine(image, straightened, cv::Mat(transform), canvas, cv::INTER_LINEAR,
                 cv::BORDER_CONSTANT, kWhite);
  return straightened;
}

cv::Rect cropPixels(cv::Size size, const CropRect& crop) {
  // x and y stay on the last column or row at most, and width and height are then cut to what
  // remains; on a 100-pixel-wide image, x 99.5% gives 99 and a width of 10% is cut to 1.
  const int x = std::clamp(floorPercent(crop.x, size.width), 0, size.width - 1);
  const int y = std::clamp(floorPercent(crop.y, size.height), 0, size.height - 1);
  const int width = std::clamp(floorPercent(crop.width, size.width), 1, size.width - x);
  const int height = std::clamp(floorPercent(crop.height, size.height), 1, size.height - y);
  return {x, y, width, height};
}

}  // namespace quillmark::images
