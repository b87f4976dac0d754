/*
 * Sharpens gray pages by unsharp masking: a box blur built from two one-dimensional sliding-window
 * passes is subtracted from each pixel, and only differences larger than the threshold are
 * amplified, so faint paper noise keeps its value.
 */
#include "core/images/sharpen.hpp"

#include "core/images/rounding.hpp"

#include <algorithm>
#include <cstdlib>

namespace quillmark::images {
namespace {

constexpr int kThreshold = 3;
constexpr int kStrongRadiusAbove = 50;
constexpr double kAmountScale = 50.0;

// One pass of a box blur along rows (or, transposed, columns); only pixels inside the image
// count towards the average, and each pass rounds.
cv::Mat boxBlurRows(const cv::Mat& source, int radius) {
  cv::Mat target(source.size(), CV_8UC1);
  for (int y = 0; y < source.rows; ++y) {
    const std::uint8_t* in = source.ptr<std::uint8_t>(y);
    std::uint8_t* out = target.ptr<std::uint8_t>(y);
    long sum = 0;
    int count = 0;
    // Seeds the window for x = 0 with pixels 0..radius clipped to the row; count follows the
    // pixels actually summed, so edges average fewer of them (radius 1: two at x = 0).
    for (int x = 0; x <= std::min(radius, source.cols - 1); ++x, ++count) sum += in[x];
    for (int x = 0; x < source.cols; ++x) {
      out[x] = toChannel(static_cast<double>(sum) / count);
      const int entering = x + radius + 1;
      const int leaving = x - radius;
      if (entering < source.cols) sum += in[entering], ++count;
      if (leaving >= 0) sum -= in[leaving], --count;
    }
  }
  return target;
}

cv::Mat boxBlur(const cv::Mat& gray, int radius) {
  const cv::Mat horizontal = boxBlurRows(gray, radius);
  // Transposing turns columns into rows so the same pass blurs vertically; the horizontal result
  // is already rounded before this pass.
  return boxBlurRows(horizontal.t(), radius).t();
}

}  // namespace

cv::Mat unsharpMask(const cv::Mat& gray, int strength) {
  const double amount = strength / kAmountScale;
  const int radius = strength > kStrongRadiusAbove ? 2 : 1;
  const cv::Mat blurred = boxBlur(gray, radius);
  cv::Mat result = gray.clone();
  for (int y = 0; y < gray.rows; ++y) {
    const std::uint8_t* value = gray.ptr<std::uint8_t>(y);
    const std::uint8_t* blur = blurred.ptr<std::uint8_t>(y);
    std::uint8_t* out = result.ptr<std::uint8_t>(y);
    for (int x = 0; x < gray.cols; ++x) {
      const int difference = value[x] - blur[x];
      // Strength 40 gives amount 0.8, so value 100 over blur 90 becomes 100 + 0.8 × 10 = 108; a
      // difference of exactly 3 keeps the cloned value.
      if (std::abs(difference) > kThreshold) out[x] = toChannel(value[x] + amount * difference);
    }
  }
  return result;
}

}  // namespace quillmark::images
