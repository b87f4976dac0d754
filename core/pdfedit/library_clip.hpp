#pragma once
// Clipping an article out of a page of a library PDF into a captioned PNG.

#include "core/library/library_context.hpp"
#include "core/library/library_folder.hpp"
#include "core/pdfedit/clip_composition.hpp"

#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

namespace quillmark::pdfedit {

// Pages without a picture of their own are drawn at this many pixels per point.
inline constexpr double kRenderedClipScale = 2;
inline constexpr double kLargestClipSource = 10000;  // pixels on either side

// The page as the clip is cut from: at the resolution of its largest picture (never below one
// pixel per point, at most 10,000 pixels on either side), or drawn at kRenderedClipScale when
// it has no picture (`native` false).
struct ClipSource {
  cv::Mat pixels;  // 8-bit BGR
  images::PageBox page;
  bool native = true;
};
ClipSource clipSource(images::PdfDocument& document, int pageNumber, std::stop_token stop = {});

// "{library name} - {PDF name without .pdf}", the PDF's name alone without a library.
std::string defaultClipName(const std::string& libraryName, const std::string& pdfName);

// The file name a clip is saved under: the characters Windows forbids and control characters
// become "_", a device name (CON...) gets "_" in front, and ".png" is added unless the name
// ends with it; "clip.png" for a blank name.
std::string clipFileName(const std::string& name);

// The region clamped to the page. Throws util::Error (Invalid) "A clip region must be at least
// 8 by 8 points on the page" when less remains.
ClipRegion clampedRegion(const ClipRegion& region, images::PageBox page);

// Throws util::Error (Invalid) unless the angle is within 15 degrees either way, in steps of 0.25.
void checkClipRotation(double degrees);

struct ClipRequest {
  std::string relativePath;
  int pageNumber = 1;
  std::vector<ClipRegion> regions;  // page points from the top left
  std::string caption;
  double rotationDegrees = 0;
};

// Composes the clipping and writes it as PNG at `pngPath` (whole or not at all); returns its
// pixel size. Throws util::Error as reading the library and the PDF do, (Invalid) for a page
// the PDF does not have and for the regions and angle as above, (Io) for the file.
images::PageSize clipLibraryPage(const library::LibraryContext& context, const library::LibraryFolder& folder,
                                 const ClipRequest& request, const std::filesystem::path& pngPath,
                                 std::stop_token stop = {});

}  // namespace quillmark::pdfedit
