/*
 * Validates a clip request, picks the resolution to cut the page at, and writes the composed
 * clipping as a PNG. clipLibraryPage checks the angle, resolves and opens the PDF, and checks the
 * page number. It then renders the page through clipSource, clamps each region to the page, passes
 * everything to composeClipping and writes the result atomically.
 */
#include "core/pdfedit/library_clip.hpp"

#include "core/cleanup/native_image_scale.hpp"
#include "core/cleanup/page_drawing.hpp"
#include "core/library/document_text_access.hpp"
#include "core/library/list_libraries.hpp"
#include "core/platform/atomic_file.hpp"
#include "core/platform/png_codec.hpp"
#include "core/results/export_names.hpp"
#include "core/pdfedit/library_pdf.hpp"
#include "core/util/error.hpp"


#include <algorithm>
#include <cmath>

namespace quillmark::pdfedit {
namespace {

constexpr const char* kPngExtension = ".png";
constexpr const char* kBlankName = "clip";

}  // namespace

ClipSource clipSource(images::PdfDocument& document, int pageNumber, std::stop_token stop) {
  const cleanup::PageDrawing drawing = cleanup::readPageDrawing(document, pageNumber, stop);
  const double native = cleanup::nativeImageScale(drawing);
  const double longer = std::max(drawing.page.width, drawing.page.height);
  // Example for a 612 x 792 point page: a largest picture of 4 pixels per point is used as is,
  // under the cap of 10000 / 792 ≈ 12.6. A picture of 20 is held to that cap, and one below 1 is
  // raised to 1.
  const double scale = native > 0 ? std::max(1.0, std::min(native, kLargestClipSource / longer)) : kRenderedClipScale;
  return {document.renderArea(pageNumber, images::PageArea{}, scale, stop), drawing.page, native > 0};
}

std::string defaultClipName(const std::string& libraryName, const std::string& pdfName) {
  const std::string stem = withoutPdfExtension(pdfName);
  return libraryName.empty() ? stem : libraryName + " - " + stem;
}

std::string clipFileName(const std::string& name) {
  // A name of only spaces and tabs falls back to "clip" before the file-stem rules are applied.
  std::string safe = name.find_first_not_of(" \t") == std::string::npos ? kBlankName : name;
  safe = results::safeFileStem(std::move(safe), '_');
  return safe.ends_with(kPngExtension) ? safe : safe + kPngExtension;
}

ClipRegion clampedRegion(const ClipRegion& region, images::PageBox page) {
  const double x0 = std::clamp(region.x, 0.0, page.width);
  const double y0 = std::clamp(region.y, 0.0, page.height);
  const double x1 = std::clamp(region.x + region.width, 0.0, page.width);
  const double y1 = std::clamp(region.y + region.height, 0.0, page.height);
  // Both corners are clamped first, so a region hanging off the page keeps only its on-page part.
  // A negative width or height leaves a negative side, and that region also fails.
  if (x1 - x0 < kSmallestClipSide || y1 - y0 < kSmallestClipSide) {
    throw util::Error(util::ErrorKind::Invalid, "A clip region must be at least 8 by 8 points on the page");
  }
  return {x0, y0, x1 - x0, y1 - y0, region.isHeader};
}

void checkClipRotation(double degrees) {
  const double steps = degrees / kClipRotationStep;
  // Dividing by 0.25 is exact in binary floating point, so any multiple of a quarter gives a whole
  // step count. For example, 2.5 passes, while 0.3 (1.2 steps) and 15.25 fail.
  if (std::fabs(degrees) > kLargestClipRotation || steps != std::round(steps)) {
    throw util::Error(util::ErrorKind::Invalid, "The page turns at most 15 degrees either way, in steps of 0.25");
  }
}

images::PageSize clipLibraryPage(const library::LibraryContext& context, const library::LibraryFolder& folder,
                                 const ClipRequest& request, const std::filesystem::path& pngPath,
                                 std::stop_token stop) {
  // The angle is checked before the PDF is opened, so a bad angle fails without reading the file.
  checkClipRotation(request.rotationDegrees);
  const auto pdf = library::resolveLibraryFile(library::readableRoot(context, folder), request.relativePath);
  if (!pdf) throw util::Error(util::ErrorKind::Invalid, "Could not resolve file: " + request.relativePath);
  images::PdfDocument document = images::PdfDocument::open(*pdf, stop);
  if (request.pageNumber < 1 || request.pageNumber > document.pageCount()) {
    throw util::Error(util::ErrorKind::Invalid,
                      request.relativePath + " has no page " + std::to_string(request.pageNumber));
  }
  const ClipSource source = clipSource(document, request.pageNumber, stop);
  std::vector<ClipRegion> regions;
  // Regions are clamped against the page size in points that the source was drawn for, and any
  // region that ends up too small fails the whole request.
  for (const ClipRegion& region : request.regions) regions.push_back(clampedRegion(region, source.page));
  const cv::Mat clipping =
      composeClipping(regions, source.pixels, source.page, request.caption, request.rotationDegrees);
  platform::writeFileAtomic(pngPath, platform::encodePng(clipping));
  // The returned size is that of the written image, caption bar included.
  return {clipping.cols, clipping.rows};
}

}  // namespace quillmark::pdfedit
