#pragma once
// Applying an image-edits record, always in the same order: grayscale, adaptive contrast,
// brightness and contrast, sharpen, quarter turns, straightening, crop.

#include "core/images/image_edits.hpp"

#include <opencv2/core.hpp>

namespace quillmark::images {

// Returns a new 8-bit BGR image; the input is not changed. Does not throw for any record
// editsFromJson accepts.
cv::Mat applyEdits(const cv::Mat& image, const ImageEdits& edits);

// The edits without their crop: the image a crop control must be drawn over. A crop is in
// percent of the turned *and straightened* image, so a control shown over an image that is
// only turned would store a rectangle that lands elsewhere once straightening grows the canvas.
ImageEdits cropFrameEdits(const ImageEdits& edits);

}  // namespace quillmark::images
