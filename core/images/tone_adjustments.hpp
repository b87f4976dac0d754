#pragma once
// The colour and tone steps of applying edits, on 8-bit BGR images: gray values, brightness
// and contrast. The formulas are the product's own, so they are written out here rather than
// taken from OpenCV, whose gray conversion rounds differently.

#include <opencv2/core.hpp>

namespace quillmark::images {

// round(0.299 R + 0.587 G + 0.114 B) per pixel, as CV_8UC1.
cv::Mat grayValues(const cv::Mat& bgr);

// Writes a CV_8UC1 image into every channel of a BGR image of the same size.
void writeGray(const cv::Mat& gray, cv::Mat& bgr);

// Every channel v becomes clamp(F (v - 128) + 128 + B) with B = brightness / 100 * 255 and
// F = 259 (contrast + 255) / (255 (259 - contrast)). Both in -100..100.
void applyBrightnessContrast(cv::Mat& bgr, int brightness, int contrast);

}  // namespace quillmark::images
