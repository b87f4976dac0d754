/*
 * Renders one library PDF page to JPEG for the viewer, at a scale capped by the page's longer side
 * in points.
 */
#include "core/viewer/page_image.hpp"

#include "core/images/image_codec.hpp"
#include "core/images/pdf_document.hpp"

#include <algorithm>

namespace quillmark::viewer {
namespace {
constexpr int kPointsPerInch = 72;
}

double viewerPageScale(double widthPoints, double heightPoints) {
  const double longer = std::max(widthPoints, heightPoints);
  // A page that reports no positive size gets the full scale instead of a division by zero.
  if (longer <= 0) return kViewerPageScale;
  // Example: a 612 by 792 point page keeps 3, since 10,000 / 792 is about 12.6; a page with a
  // 5,000 point side gets 2.
  return std::min(kViewerPageScale, kMaxViewerPageSide / longer);
}

ViewerPageImage renderViewerPage(const std::filesystem::path& pdf, int pageNumber, std::stop_token stop) {
  images::PdfDocument document = images::PdfDocument::open(pdf, stop);
  const images::PageSize points = document.pageSize(pageNumber, kPointsPerInch);
  const double scale = viewerPageScale(points.width, points.height);
  cv::Mat pixels = document.renderArea(pageNumber, images::PageArea{}, scale, stop);
  ViewerPageImage image{images::encodeJpeg(pixels, kViewerJpegQuality), pixels.cols, pixels.rows, scale};
  return image;
}

}  // namespace quillmark::viewer
