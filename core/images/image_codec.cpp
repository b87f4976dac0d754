/*
 * Decodes JPEG or PNG bytes into 8-bit pixels, and encodes JPEG and data URLs. decodeImage rejects
 * empty input and checks the pixel budget before any decoding. It then picks the decoder by
 * signature. JPEGs are turned by their Exif orientation, and four-channel PNGs are blended onto
 * white. decodeBase64Image turns a base64 error into the same load failure as undecodable bytes.
 */
#include "core/images/image_codec.hpp"

#include "core/images/exif_orientation.hpp"
#include "core/images/jpeg_header.hpp"
#include "core/images/pixel_budget.hpp"
#include "core/images/rounding.hpp"
#include "core/platform/jpeg_codec.hpp"
#include "core/platform/png_codec.hpp"
#include "core/util/base64.hpp"
#include "core/util/error.hpp"

#include <opencv2/imgproc.hpp>

namespace quillmark::images {
namespace {

constexpr std::string_view kJpegSignature = "\xFF\xD8\xFF";
constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1A\n";

[[noreturn]] void failedToLoad() {
  throw util::Error(util::ErrorKind::Format, "Failed to load image");
}

// Transparent pixels show the white canvas beneath them.
cv::Mat flattenOntoWhite(const cv::Mat& bgra) {
  cv::Mat bgr(bgra.size(), CV_8UC3);
  for (int y = 0; y < bgra.rows; ++y) {
    const cv::Vec4b* source = bgra.ptr<cv::Vec4b>(y);
    cv::Vec3b* target = bgr.ptr<cv::Vec3b>(y);
    for (int x = 0; x < bgra.cols; ++x) {
      // Standard over-white blend; a black pixel with alpha 128 gives 255 * (1 - 0.502), about
      // 127.
      const double alpha = source[x][3] / 255.0;
      for (int c = 0; c < 3; ++c) {
        target[x][c] = toChannel(source[x][c] * alpha + 255.0 * (1.0 - alpha));
      }
    }
  }
  return bgr;
}

// JPEGs are turned as their orientation tag says, as a browser shows them.
cv::Mat decodeJpegAsShown(std::string_view bytes) {
  const cv::Mat stored = platform::decodeJpeg(bytes);
  const auto header = readJpegHeader(bytes);
  // Without a readable header the stored orientation is kept; with a header but no APP1, the empty
  // view makes exifOrientation return 1.
  return header ? applyExifOrientation(stored, exifOrientation(header->exif)) : stored;
}

}  // namespace

cv::Mat decodeImage(std::string_view bytes) {
  if (bytes.empty()) failedToLoad();
  requireWithinPixelBudget(bytes);
  if (bytes.starts_with(kJpegSignature)) return decodeJpegAsShown(bytes);
  // Bytes that are neither JPEG nor PNG fail here, before any decoder is called.
  if (!bytes.starts_with(kPngSignature)) failedToLoad();
  const cv::Mat decoded = platform::decodePng(bytes);
  return decoded.channels() == 4 ? flattenOntoWhite(decoded) : decoded;
}

cv::Mat decodeBase64Image(std::string_view base64OrDataUrl) {
  std::string bytes;
  try {
    bytes = util::base64Decode(stripDataUrl(base64OrDataUrl));
  } catch (const util::Error&) {
    failedToLoad();
  }
  return decodeImage(bytes);
}

std::string encodeJpeg(const cv::Mat& image, double quality, platform::PixelOrder order) {
  // Converts the 0..1 scale to the codec's integer scale, so 0.92 becomes 92.
  return platform::encodeJpeg(image, roundHalfUpToInt(quality * 100), order);
}

std::string toDataUrl(std::string_view bytes, std::string_view mediaType) {
  return "data:" + std::string(mediaType) + ";base64," + util::base64Encode(bytes);
}

std::string_view stripDataUrl(std::string_view text) {
  if (!text.starts_with("data:")) return text;
  const auto comma = text.find(',');
  // A "data:" prefix with no comma yields empty text rather than the whole string.
  return comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
}

}  // namespace quillmark::images
