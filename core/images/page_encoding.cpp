#include "core/images/page_encoding.hpp"

#include "core/images/apply_edits.hpp"
#include "core/images/image_codec.hpp"
#include "core/images/rounding.hpp"
#include "core/util/base64.hpp"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <optional>

namespace quillmark::images {
namespace {

std::size_t base64Length(std::size_t bytes) { return (bytes + 2) / 3 * 4; }

cv::Mat resizeForUpload(const cv::Mat& image, double scale) {
  const cv::Size size(std::max(1, roundHalfUpToInt(image.cols * scale)),
                      std::max(1, roundHalfUpToInt(image.rows * scale)));
  if (size == image.size()) return image;
  cv::Mat resized;
  cv::resize(image, resized, size, 0, 0, scale < 1 ? cv::INTER_AREA : cv::INTER_CUBIC);
  return resized;
}

std::optional<std::string> encodeWithinLimit(const cv::Mat& image) {
  for (const double quality : UploadLimits::kQualities) {
    std::string jpeg = encodeJpeg(image, quality);
    if (base64Length(jpeg.size()) <= UploadLimits::kMaxBase64Chars) {
      return util::base64Encode(jpeg);
    }
  }
  return std::nullopt;
}

}  // namespace

std::string encodePageForSending(const cv::Mat& image, const ImageEdits& edits) {
  if (!hasEdits(edits)) return util::base64Encode(encodeJpeg(image, kSendQuality));
  return util::base64Encode(encodeJpeg(applyEdits(image, edits), kSendQuality));
}

std::string encodePageForSending(std::string_view imageBytes, const ImageEdits& edits) {
  return encodePageForSending(decodeImage(imageBytes), edits);
}

std::string previewWithEdits(const cv::Mat& image, const ImageEdits& edits) {
  return toDataUrl(encodeJpeg(applyEdits(image, edits), kPreviewQuality), "image/jpeg");
}

std::string fitForUpload(const std::string& base64Jpeg) {
  const cv::Mat image = decodeBase64Image(base64Jpeg);
  const int longestSide = std::max(image.cols, image.rows);
  if (longestSide <= UploadLimits::kMaxSide &&
      base64Jpeg.size() <= UploadLimits::kMaxBase64Chars) {
    return base64Jpeg;
  }
  double scale = std::min(1.0, static_cast<double>(UploadLimits::kMaxSide) / longestSide);
  for (;;) {
    // Terminates: at one pixel square any quality fits.
    if (auto fitted = encodeWithinLimit(resizeForUpload(image, scale))) return *fitted;
    scale *= UploadLimits::kShrinkPerRound;
  }
}

}  // namespace quillmark::images
