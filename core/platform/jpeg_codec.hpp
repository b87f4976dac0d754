#pragma once
// JPEG on libjpeg-turbo: decoding into 8-bit BGR or grey pixels, at full size or reduced by the
// decoder itself, and encoding with a quality. Stored pixels only: an Exif orientation tag is
// the caller's to honour (images::decodeImage does).

#include <opencv2/core.hpp>

#include <string>
#include <string_view>

namespace quillmark::platform {

enum class DecodedPixels { Colour, Grey };

// The order of a three-channel image's samples: OpenCV's BGR, or RGB as a renderer may draw.
enum class PixelOrder { Bgr, Rgb };

// `reduction` 1, 2, 4 or 8: the decoder skips most of the inverse transform for 1/2, 1/4 or
// 1/8 of the size (sides rounded up). Throws util::Error (Format, "Failed to load image") when
// the bytes are no JPEG the library can read. A file cut short decodes, its missing rows grey.
cv::Mat decodeJpeg(std::string_view bytes, DecodedPixels pixels = DecodedPixels::Colour, int reduction = 1);

// JPEG bytes of an 8-bit colour (in `order`) or grey image; quality 1..100 as libjpeg takes it,
// 4:2:0 chroma.
std::string encodeJpeg(const cv::Mat& image, int quality, PixelOrder order = PixelOrder::Bgr);

}  // namespace quillmark::platform
