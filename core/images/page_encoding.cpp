/*
 * Prepares page images for sending and upload. encodePageForSending applies edits only when
 * hasEdits reports a change, then encodes at kSendQuality. previewWithEdits shrinks to the preview
 * side first so the edits run on fewer pixels. fitForUpload returns the base64 unchanged when it
 * is short enough and its sides fit, trying the JPEG header before a full decode. Otherwise it,
 * like fitPixelsForUpload, falls to shrinkWithinLimits, which tries every quality in kQualities at
 * one scale before shrinking the scale.
 */
#include "core/images/page_encoding.hpp"

#include "core/images/apply_edits.hpp"
#include "core/images/image_codec.hpp"
#include "core/images/jpeg_header.hpp"
#include "core/images/rounding.hpp"
#include "core/util/base64.hpp"
#include "core/util/error.hpp"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <optional>

namespace quillmark::images {
namespace {

// Padded base64 length: 100 bytes give 136 characters.
std::size_t base64Length(std::size_t bytes) { return (bytes + 2) / 3 * 4; }

bool sidesFit(cv::Size size) { return std::max(size.width, size.height) <= UploadLimits::kMaxSide; }

double firstScale(cv::Size size) {
  return std::min(1.0, static_cast<double>(UploadLimits::kMaxSide) / std::max(size.width, size.height));
}

cv::Size scaledSize(cv::Size size, double scale) {
  // Each side is kept at 1 pixel or more, so a very thin image never gets a zero side.
  return {std::max(1, roundHalfUpToInt(size.width * scale)), std::max(1, roundHalfUpToInt(size.height * scale))};
}

cv::Mat fitForPreview(const cv::Mat& image) {
  const int longest = std::max(image.cols, image.rows);
  if (longest <= kPreviewMaxSide) return image;
  const double scale = static_cast<double>(kPreviewMaxSide) / longest;
  cv::Mat smaller;
  // One scale from the longest side keeps the aspect ratio; INTER_AREA suits shrinking.
  cv::resize(image, smaller, cv::Size(), scale, scale, cv::INTER_AREA);
  return smaller;
}

cv::Mat resizeForUpload(const cv::Mat& image, double scale) {
  const cv::Size size = scaledSize(image.size(), scale);
  // A scale that leaves the size unchanged returns the input without resampling.
  if (size == image.size()) return image;
  cv::Mat resized;
  cv::resize(image, resized, size, 0, 0, scale < 1 ? cv::INTER_AREA : cv::INTER_CUBIC);
  return resized;
}

// Lower qualities first, then smaller scales, from the largest scale the side limit allows.
std::string shrinkWithinLimits(const cv::Mat& image) {
  for (double scale = firstScale(image.size());; scale *= UploadLimits::kShrinkPerRound) {
    // Terminates: at one pixel square any quality fits.
    if (auto fitted = encodeForUpload(resizeForUpload(image, scale))) return std::move(*fitted);
  }
}

std::string base64BytesOrNone(std::string_view base64OrDataUrl) {
  try {
    return util::base64Decode(stripDataUrl(base64OrDataUrl));
  } catch (const util::Error&) {
    return {};  // decodeImage then fails with the usual "Failed to load image"
  }
}

}  // namespace

// A size that fits is kept; otherwise the longest side is scaled to kMaxSide and the other side
// follows, rounded half up.
cv::Size uploadSize(cv::Size size) { return sidesFit(size) ? size : scaledSize(size, firstScale(size)); }

std::optional<std::string> encodeForUpload(const cv::Mat& pixels) {
  for (const double quality : UploadLimits::kQualities) {
    std::string jpeg = encodeJpeg(pixels, quality);
    // The base64 length is predicted from the JPEG size, so text is only encoded for the quality
    // that fits.
    if (base64Length(jpeg.size()) <= UploadLimits::kMaxBase64Chars) return util::base64Encode(jpeg);
  }
  return std::nullopt;
}

std::string encodePageForSending(const cv::Mat& image, const ImageEdits& edits) {
  return util::base64Encode(encodeJpeg(pixelsForSending(image, edits), kSendQuality));
}

std::string encodePageForSending(std::string_view imageBytes, const ImageEdits& edits) {
  return encodePageForSending(decodeImage(imageBytes), edits);
}

cv::Mat pixelsForSending(const cv::Mat& image, const ImageEdits& edits) {
  return hasEdits(edits) ? applyEdits(image, edits) : image;
}

std::string previewWithEdits(const cv::Mat& image, const ImageEdits& edits) {
  return toDataUrl(encodeJpeg(applyEdits(fitForPreview(image), edits), kPreviewQuality), "image/jpeg");
}

std::string fitForUpload(const std::string& base64Jpeg) {
  const bool lightEnough = base64Jpeg.size() <= UploadLimits::kMaxBase64Chars;
  const std::string bytes = base64BytesOrNone(base64Jpeg);
  const std::optional<JpegHeader> header = readJpegHeader(bytes);
  // Fast path without decoding. The stored header size is enough here, since an orientation tag
  // never changes the longest side.
  if (header && lightEnough && sidesFit(header->size)) return base64Jpeg;
  const cv::Mat image = decodeImage(bytes);
  // Reached when the header was unreadable or a limit failed; decodeImage throws for bytes that
  // are not an image, including failed base64, which arrives here empty.
  if (lightEnough && sidesFit(image.size())) return base64Jpeg;
  return shrinkWithinLimits(image);
}

std::string fitPixelsForUpload(const cv::Mat& pixels, double quality) {
  // The caller's quality is tried once at full size before falling back to the shrinking loop,
  // which only uses the fixed quality list.
  if (sidesFit(pixels.size())) {
    const std::string jpeg = encodeJpeg(pixels, quality);
    if (base64Length(jpeg.size()) <= UploadLimits::kMaxBase64Chars) return util::base64Encode(jpeg);
  }
  return shrinkWithinLimits(pixels);
}

}  // namespace quillmark::images
