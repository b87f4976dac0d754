#pragma once
// The geometric steps of applying edits: quarter turns, straightening and cropping, each onto
// a white canvas.

#include "core/images/image_edits.hpp"

#include <opencv2/core.hpp>

namespace quillmark::images {

// Clockwise by 0, 90, 180 or 270 degrees, without resampling.
cv::Mat rotateQuarterTurns(const cv::Mat& image, int degrees);

// ceil(w cos a + h sin a) by ceil(w sin a + h cos a) with a = |degrees|: the canvas that holds
// the whole image turned by the angle.
cv::Size straightenedSize(cv::Size size, double degrees);

// Turned clockwise by `degrees` about the centre onto a white canvas of straightenedSize().
cv::Mat straighten(const cv::Mat& image, double degrees);

// floor(percent / 100 x size) for each of x, y, width and height, kept inside the image and
// at least one pixel wide and high so a crop never produces an empty image.
cv::Rect cropPixels(cv::Size size, const CropRect& crop);

}  // namespace quillmark::images
