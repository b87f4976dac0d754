#include "core/images/thumbnails.hpp"

#include "core/images/image_codec.hpp"
#include "core/images/jpeg_header.hpp"
#include "core/util/base64.hpp"
#include "core/util/error.hpp"

#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace quillmark::images {
namespace {

// A canvas truncates its size to whole pixels; the tolerance keeps 4000 x 0.02 at 80.
constexpr double kTruncateTolerance = 1e-9;

int canvasExtent(double extent) {
  return std::max(1, static_cast<int>(std::floor(extent + kTruncateTolerance)));
}

std::string scaledJpegDataUrl(const cv::Mat& image, cv::Size size, double quality) {
  const double scale = static_cast<double>(size.width) / image.cols;
  cv::Mat scaled;
  cv::resize(image, scaled, size, 0, 0, scale < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
  return toDataUrl(encodeJpeg(scaled, quality), "image/jpeg");
}

cv::Size scaledSize(cv::Size size, double scale) {
  return {canvasExtent(size.width * scale), canvasExtent(size.height * scale)};
}

// libjpeg decodes at 1/2, 1/4 or 1/8 of the size for a fraction of a full decode (it skips
// most of the inverse transform); the largest reduction still at least `width` wide is taken.
// JPEGs with an Exif segment are decoded whole, which honours their orientation tag.
cv::Mat decodeAtLeastWide(const std::string& bytes, int width) {
  const std::optional<JpegHeader> header = readJpegHeader(bytes);
  if (!header || header->hasExif) return decodeImage(bytes);
  static constexpr std::pair<int, int> kReductions[] = {
      {8, cv::IMREAD_REDUCED_COLOR_8}, {4, cv::IMREAD_REDUCED_COLOR_4}, {2, cv::IMREAD_REDUCED_COLOR_2}};
  for (const auto& [factor, flag] : kReductions) {
    if (header->size.width / factor < width) continue;
    const cv::Mat buffer(1, static_cast<int>(bytes.size()), CV_8U, const_cast<char*>(bytes.data()));
    try {
      cv::Mat reduced = cv::imdecode(buffer, flag);
      if (!reduced.empty()) return reduced;
    } catch (const cv::Exception&) {
    }
    break;  // the whole decode reports what is wrong
  }
  return decodeImage(bytes);
}

}  // namespace

std::string makeQueueThumbnail(std::string_view imageBytes) {
  const cv::Mat image = decodeImage(imageBytes);
  const double scale = std::min(static_cast<double>(kQueueThumbnailBox) / image.cols,
                                static_cast<double>(kQueueThumbnailBox) / image.rows);
  return scaledJpegDataUrl(image, scaledSize(image.size(), scale), kQueueThumbnailQuality);
}

std::string makeResultThumbnail(std::string_view base64OrDataUrl) {
  std::string bytes;
  try {
    bytes = util::base64Decode(stripDataUrl(base64OrDataUrl));
  } catch (const util::Error&) {
    bytes.clear();  // the decode below fails with "Failed to load image"
  }
  const std::optional<JpegHeader> header = readJpegHeader(bytes);
  const cv::Mat image = decodeAtLeastWide(bytes, kResultThumbnailWidth);
  // A reduced decode rounds its sides up; the thumbnail's height follows the full size.
  const cv::Size full = header && !header->hasExif ? header->size : image.size();
  return scaledJpegDataUrl(image, scaledSize(full, static_cast<double>(kResultThumbnailWidth) / full.width),
                           kResultThumbnailQuality);
}

}  // namespace quillmark::images
