#pragma once
// The JPEG a page is sent as, the screen preview of an edited image, and fitting a page within
// the providers' upload limits.

#include "core/images/image_edits.hpp"

#include <opencv2/core.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace quillmark::images {

constexpr double kSendQuality = 0.95;
constexpr double kPreviewQuality = 0.92;
// The screen preview is shown at window size; working on a scan's full 20 or more megapixels
// would make every slider move wait seconds. The page that is sent is always made at full size.
constexpr int kPreviewMaxSide = 2400;

struct UploadLimits {
  static constexpr int kMaxSide = 3072;
  static constexpr std::size_t kMaxBase64Chars = 8 * 1024 * 1024;
  static constexpr double kQualities[] = {0.9, 0.8, 0.7};
  static constexpr double kShrinkPerRound = 0.85;
};

// Base64 JPEG (no prefix) at quality 0.95 of the image with its edits applied (or as it is,
// flattened onto white, when the record has none).
std::string encodePageForSending(const cv::Mat& image, const ImageEdits& edits);

// The same from image file bytes or a rendered page's JPEG. Throws util::Error (Format,
// "Failed to load image") when they do not decode.
std::string encodePageForSending(std::string_view imageBytes, const ImageEdits& edits);

// A JPEG data URL at quality 0.92 of the image with its edits applied, made from the image
// brought within kPreviewMaxSide pixels on its longest side first.
std::string previewWithEdits(const cv::Mat& image, const ImageEdits& edits);

// The base64 JPEG unchanged when its longest side is at most 3072 pixels and the text at most
// 8 MiB; otherwise re-encoded at lower qualities, then smaller scales, until it fits. A JPEG
// whose frame header already says it fits is returned without being decoded.
std::string fitForUpload(const std::string& base64Jpeg);

// The same rule applied to pixels in hand: encoded at `quality` when that fits, else shrunk
// and re-encoded as fitForUpload does, without a JPEG generation in between. A page that
// fits comes out as the very bytes fitForUpload(base64 of encodeJpeg(pixels, quality)) gives.
std::string fitPixelsForUpload(const cv::Mat& pixels, double quality = kSendQuality);

// The size fitForUpload first tries for a page of `size`: the same when its sides fit, else
// its longest side brought to 3072 pixels.
cv::Size uploadSize(cv::Size size);

// Base64 of the first of the upload qualities (0.9, 0.8, 0.7) within 8 MiB, or std::nullopt.
std::optional<std::string> encodeForUpload(const cv::Mat& pixels);

// The pixels a page is sent from: the image with its edits applied, or as it is without edits.
cv::Mat pixelsForSending(const cv::Mat& image, const ImageEdits& edits);

}  // namespace quillmark::images
