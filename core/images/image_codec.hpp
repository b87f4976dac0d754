#pragma once
// Decoding page images into 8-bit BGR pixels and encoding them as JPEG. Every decoded image is
// flattened onto white, as drawing it on a white canvas would.

#include "core/platform/jpeg_codec.hpp"

#include <opencv2/core.hpp>

#include <string>
#include <string_view>

namespace quillmark::images {

// JPEG or PNG (any bit depth, with or without alpha), recognised by content rather than by
// file name. JPEG orientation tags are honoured. Throws util::Error
// (Format, "Failed to load image") when the bytes do not decode, (Invalid) when they declare
// more pixels than the budget (pixel_budget.hpp).
cv::Mat decodeImage(std::string_view bytes);

// The same from base64 text, with or without a data-URL prefix.
cv::Mat decodeBase64Image(std::string_view base64OrDataUrl);

// JPEG bytes of an 8-bit BGR (or RGB, or gray) image; quality is the canvas's 0..1 scale.
std::string encodeJpeg(const cv::Mat& image, double quality, platform::PixelOrder order = platform::PixelOrder::Bgr);

// "data:{mediaType};base64,{...}".
std::string toDataUrl(std::string_view bytes, std::string_view mediaType);

// The base64 part of a data URL, or the text itself when it has no prefix.
std::string_view stripDataUrl(std::string_view text);

}  // namespace quillmark::images
