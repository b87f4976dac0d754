#pragma once
// The orientation tag of a JPEG's Exif segment, and the turn or mirror it asks for, applied as
// a browser does when it shows the image.

#include <opencv2/core.hpp>

#include <string_view>

namespace quillmark::images {

// 1..8 as Exif numbers them; 1 (as stored) when the payload holds no valid tag.
int exifOrientation(std::string_view app1Payload);

// The image as a viewer shows it for that orientation.
cv::Mat applyExifOrientation(const cv::Mat& image, int orientation);

}  // namespace quillmark::images
