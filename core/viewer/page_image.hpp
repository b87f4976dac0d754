#pragma once
// A library page as the document viewer shows it: drawn once at three times its size in
// points, so zooming in stays sharp, but never more than 10,000 pixels on its longer side. A
// newspaper page measured in pixels instead of points would otherwise ask for gigabytes and
// exceed what the web view can draw; the viewer places highlights in page points, so they line
// up whatever the scale.

#include <filesystem>
#include <stop_token>
#include <string>

namespace quillmark::viewer {

inline constexpr double kViewerPageScale = 3;
inline constexpr int kMaxViewerPageSide = 10'000;
inline constexpr double kViewerJpegQuality = 0.9;

struct ViewerPageImage {
  std::string jpeg;  // JPEG bytes
  int width = 0;     // pixels
  int height = 0;
  double scale = 0;  // pixels per point
};

// The scale for a page of that size in points: kViewerPageScale, or less for a page whose
// longer side would pass kMaxViewerPageSide pixels.
double viewerPageScale(double widthPoints, double heightPoints);

// Opens the PDF, draws the page and closes it again. Throws util::Error (Invalid) for a page
// it does not have, images::PdfOpenError for a PDF that cannot be opened, CancelledError.
ViewerPageImage renderViewerPage(const std::filesystem::path& pdf, int pageNumber, std::stop_token stop = {});

}  // namespace quillmark::viewer
