/*
 * Converts 8-bit BGR to gray and back with the file's own weights and rounding, and applies
 * brightness and contrast to every channel through one 256-entry lookup table.
 */
#include "core/images/tone_adjustments.hpp"

#include "core/images/rounding.hpp"

namespace quillmark::images {

cv::Mat grayValues(const cv::Mat& bgr) {
  CV_Assert(bgr.type() == CV_8UC3);  // every decoder path yields 8-bit BGR
  cv::Mat gray(bgr.size(), CV_8UC1);
  for (int y = 0; y < bgr.rows; ++y) {
    const cv::Vec3b* source = bgr.ptr<cv::Vec3b>(y);
    std::uint8_t* target = gray.ptr<std::uint8_t>(y);
    for (int x = 0; x < bgr.cols; ++x) {
      // In BGR order channel 2 is red and channel 0 is blue.
      target[x] = toChannel(0.299 * source[x][2] + 0.587 * source[x][1] + 0.114 * source[x][0]);
    }
  }
  return gray;
}

void writeGray(const cv::Mat& gray, cv::Mat& bgr) {
  CV_Assert(gray.type() == CV_8UC1 && bgr.type() == CV_8UC3 && gray.size() == bgr.size());
  for (int y = 0; y < bgr.rows; ++y) {
    const std::uint8_t* source = gray.ptr<std::uint8_t>(y);
    cv::Vec3b* target = bgr.ptr<cv::Vec3b>(y);
    for (int x = 0; x < bgr.cols; ++x) target[x] = cv::Vec3b(source[x], source[x], source[x]);
  }
}

void applyBrightnessContrast(cv::Mat& bgr, int brightness, int contrast) {
  const double offset = brightness / 100.0 * 255.0;
  // Contrast 0 gives factor 1; contrast 100 gives 259 × 355 / (255 × 159), about 2.27.
  const double factor = 259.0 * (contrast + 255.0) / (255.0 * (259.0 - contrast));
  cv::Mat table(1, 256, CV_8U);
  for (int v = 0; v < 256; ++v) {
    table.at<std::uint8_t>(v) = toChannel(factor * (v - 128) + 128 + offset);
  }
  // In place, with the same table for all three channels.
  cv::LUT(bgr, table, bgr);
}

}  // namespace quillmark::images
