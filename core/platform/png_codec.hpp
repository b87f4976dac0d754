#pragma once
// PNG on libpng: decoding any bit depth and colour type into 8-bit pixels, and lossless encoding.

#include <opencv2/core.hpp>

#include <string>
#include <string_view>

namespace quillmark::platform {

// 8-bit BGR, or BGRA when the image has transparency (an alpha channel or a tRNS chunk);
// 16-bit samples are scaled to 8 bits with rounding, palettes and grey expanded. Throws
// util::Error (Format, "Failed to load image") when the bytes are no PNG the library can read.
cv::Mat decodePng(std::string_view bytes);

// PNG bytes of an 8-bit BGR, BGRA or grey image.
std::string encodePng(const cv::Mat& image);

}  // namespace quillmark::platform
