#pragma once
// How tall the text on a page is, measured in its pixels: the engine reads print best at a
// certain size, so the recognition enlarges a page only as much as its own text needs.

#include <opencv2/core.hpp>

#include <optional>

namespace quillmark::platform {

// The median height in pixels of the ink shapes of letter size (dark on light, after Otsu's
// threshold); std::nullopt when the page holds too few of them to tell (a blank page, a photo).
std::optional<double> typicalTextHeight(const cv::Mat& grey);

}  // namespace quillmark::platform
