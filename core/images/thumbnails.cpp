#include "core/images/thumbnails.hpp"

#include "core/images/image_codec.hpp"

#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>

namespace quillmark::images {
namespace {

// A canvas truncates its size to whole pixels; the tolerance keeps 4000 x 0.02 at 80.
constexpr double kTruncateTolerance = 1e-9;

int canvasExtent(double extent) {
  return std::max(1, static_cast<int>(std::floor(extent + kTruncateTolerance)));
}

std::string scaledJpegDataUrl(const cv::Mat& image, double scale, double quality) {
  const cv::Size size(canvasExtent(image.cols * scale), canvasExtent(image.rows * scale));
  cv::Mat scaled;
  cv::resize(image, scaled, size, 0, 0, scale < 1 ? cv::INTER_AREA : cv::INTER_LINEAR);
  return toDataUrl(encodeJpeg(scaled, quality), "image/jpeg");
}

}  // namespace

std::string makeQueueThumbnail(std::string_view imageBytes) {
  const cv::Mat image = decodeImage(imageBytes);
  const double scale = std::min(static_cast<double>(kQueueThumbnailBox) / image.cols,
                                static_cast<double>(kQueueThumbnailBox) / image.rows);
  return scaledJpegDataUrl(image, scale, kQueueThumbnailQuality);
}

std::string makeResultThumbnail(std::string_view base64OrDataUrl) {
  const cv::Mat image = decodeBase64Image(base64OrDataUrl);
  return scaledJpegDataUrl(image, static_cast<double>(kResultThumbnailWidth) / image.cols,
                           kResultThumbnailQuality);
}

}  // namespace quillmark::images
