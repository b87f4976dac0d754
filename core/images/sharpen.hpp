#pragma once
// Unsharp mask on gray values with the product's box blur and threshold.

#include <opencv2/core.hpp>

namespace quillmark::images {

// `strength` is the edits' sharpen, 1..100: amount strength / 50, radius 2 above 50 else 1,
// threshold 3. Takes and returns CV_8UC1.
cv::Mat unsharpMask(const cv::Mat& gray, int strength);

}  // namespace quillmark::images
