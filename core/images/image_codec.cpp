#include "core/images/image_codec.hpp"

#include "core/images/pixel_budget.hpp"
#include "core/images/rounding.hpp"
#include "core/util/base64.hpp"
#include "core/util/error.hpp"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <vector>

namespace quillmark::images {
namespace {

constexpr std::string_view kJpegSignature = "\xFF\xD8\xFF";

[[noreturn]] void failedToLoad() {
  throw util::Error(util::ErrorKind::Format, "Failed to load image");
}

cv::Mat toEightBit(const cv::Mat& image) {
  if (image.depth() == CV_8U) return image;
  if (image.depth() != CV_16U) failedToLoad();
  cv::Mat converted;
  image.convertTo(converted, CV_8U, 1.0 / 257.0);
  return converted;
}

// Transparent pixels show the white canvas beneath them.
cv::Mat flattenOntoWhite(const cv::Mat& bgra) {
  cv::Mat bgr(bgra.size(), CV_8UC3);
  for (int y = 0; y < bgra.rows; ++y) {
    const cv::Vec4b* source = bgra.ptr<cv::Vec4b>(y);
    cv::Vec3b* target = bgr.ptr<cv::Vec3b>(y);
    for (int x = 0; x < bgra.cols; ++x) {
      const double alpha = source[x][3] / 255.0;
      for (int c = 0; c < 3; ++c) {
        target[x][c] = toChannel(source[x][c] * alpha + 255.0 * (1.0 - alpha));
      }
    }
  }
  return bgr;
}

}  // namespace

cv::Mat decodeImage(std::string_view bytes) {
  if (bytes.empty()) failedToLoad();
  requireWithinPixelBudget(bytes);
  const cv::Mat buffer(1, static_cast<int>(bytes.size()), CV_8U,
                       const_cast<char*>(bytes.data()));
  // JPEGs are read in colour so OpenCV applies their orientation tag, as a browser does;
  // other formats are read unchanged to keep their alpha.
  const bool jpeg = bytes.starts_with(kJpegSignature);
  cv::Mat decoded;
  try {
    decoded = cv::imdecode(buffer, jpeg ? cv::IMREAD_COLOR : cv::IMREAD_UNCHANGED);
  } catch (const cv::Exception&) {
    failedToLoad();
  }
  if (decoded.empty()) failedToLoad();
  decoded = toEightBit(decoded);
  switch (decoded.channels()) {
    case 3:
      return decoded;
    case 4:
      return flattenOntoWhite(decoded);
    case 1: {
      cv::Mat bgr;
      cv::cvtColor(decoded, bgr, cv::COLOR_GRAY2BGR);
      return bgr;
    }
    default:
      failedToLoad();
  }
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

std::string encodeJpeg(const cv::Mat& image, double quality) {
  std::vector<unsigned char> encoded;
  const std::vector<int> parameters = {cv::IMWRITE_JPEG_QUALITY, roundHalfUpToInt(quality * 100)};
  if (!cv::imencode(".jpg", image, encoded, parameters)) {
    throw util::Error(util::ErrorKind::Internal, "Could not encode the page image");
  }
  return std::string(encoded.begin(), encoded.end());
}

std::string toDataUrl(std::string_view bytes, std::string_view mediaType) {
  return "data:" + std::string(mediaType) + ";base64," + util::base64Encode(bytes);
}

std::string_view stripDataUrl(std::string_view text) {
  if (!text.starts_with("data:")) return text;
  const auto comma = text.find(',');
  return comma == std::string_view::npos ? std::string_view{} : text.substr(comma + 1);
}

}  // namespace quillmark::images
