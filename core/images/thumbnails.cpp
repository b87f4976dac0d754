#include "core/images/thumbnails.hpp"

#include "core/images/image_codec.hpp"
#include "core/images/jpeg_header.hpp"
#include "core/platform/jpeg_codec.hpp"
#include "core/util/base64.hpp"
#include "core/util/error.hpp"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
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

// The image's own size: from a JPEG's header when no Exif orientation tag may turn it.
std::optional<cv::Size> plainJpegSize(std::string_view bytes) {
  const std::optional<JpegHeader> header = readJpegHeader(bytes);
  if (!header || header->hasExif) return std::nullopt;
  return header->size;
}

// libjpeg decodes at 1/2, 1/4 or 1/8 of the size for a fraction of a full decode (it skips
// most of the inverse transform); the largest reduction of the JPEG's `size` that is still at
// least `target` is taken.
cv::Mat decodeAtLeast(std::string_view bytes, cv::Size size, cv::Size target) {
  for (const int factor : {8, 4, 2}) {
    if (size.width / factor < target.width || size.height / factor < target.height) continue;
    try {
      return platform::decodeJpeg(bytes, platform::DecodedPixels::Colour, factor);
    } catch (const util::Error&) {
    }
    break;  // the whole decode reports what is wrong
  }
  return decodeImage(bytes);
}

// Both thumbnails take their size from the image's full size, also when it is decoded reduced
// (whose sides are rounded up). Images other than JPEGs, and JPEGs an Exif tag may turn, are
// decoded whole.
std::string thumbnailOf(std::string_view bytes, const std::function<cv::Size(cv::Size)>& sizeFor, double quality) {
  const std::optional<cv::Size> plain = plainJpegSize(bytes);
  if (!plain) {
    const cv::Mat image = decodeImage(bytes);
    return scaledJpegDataUrl(image, sizeFor(image.size()), quality);
  }
  const cv::Size target = sizeFor(*plain);
  return scaledJpegDataUrl(decodeAtLeast(bytes, *plain, target), target, quality);
}

}  // namespace

std::string makeQueueThumbnail(std::string_view imageBytes) {
  const auto box = [](cv::Size size) {
    return scaledSize(size, std::min(static_cast<double>(kQueueThumbnailBox) / size.width,
                                      static_cast<double>(kQueueThumbnailBox) / size.height));
  };
  return thumbnailOf(imageBytes, box, kQueueThumbnailQuality);
}

std::string makeResultThumbnail(std::string_view base64OrDataUrl) {
  std::string bytes;
  try {
    bytes = util::base64Decode(stripDataUrl(base64OrDataUrl));
  } catch (const util::Error&) {
    bytes.clear();  // the decode below fails with "Failed to load image"
  }
  const auto width200 = [](cv::Size size) {
    return scaledSize(size, static_cast<double>(kResultThumbnailWidth) / size.width);
  };
  return thumbnailOf(bytes, width200, kResultThumbnailQuality);
}

}  // namespace quillmark::images
