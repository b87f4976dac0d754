#pragma once
// An article clipped from a newspaper page: the marked regions of the page composed into one
// image, headers stretched across the top, columns side by side beneath them, a caption bar
// at the bottom.

#include "core/images/pdf_document.hpp"

#include <opencv2/core.hpp>

#include <string>
#include <vector>

namespace quillmark::pdfedit {

inline constexpr double kClipGap = 16;                 // pixels between pieces
inline constexpr double kSmallestClipSide = 8;         // points
inline constexpr double kLargestClipRotation = 15;     // degrees either way
inline constexpr double kClipRotationStep = 0.25;      // degrees
inline const cv::Scalar kClipBackground{0xE0, 0xE6, 0xE8};  // #e8e6e0 as BGR

// A rectangle of the page in points from its top left.
struct ClipRegion {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool isHeader = false;
};

// `source` is the page drawn as 8-bit BGR; `page` its size in points. The page (not the
// regions) is first turned by `rotationDegrees` clockwise about its centre onto the background;
// each region is then cut at the source's resolution (rounded, clamped to the image; a region
// left empty is dropped). The columns (regions not marked as header, in order) stand side by
// side, top-aligned, `kClipGap` apart; the output is as wide as they are, or without columns as
// the widest header. Headers are scaled to that width and stacked above, the gap between them
// and before the columns. A non-empty caption goes in a black bar across the bottom in white
// semi-bold text of 2.5% of the content's height (18 to 48 pixels), wrapped by words, a word
// too wide broken between characters. Throws util::Error (Invalid) "No clips yet. Drag on the
// page to start." when no region is left, (Io) when the caption font is missing.
cv::Mat composeClipping(const std::vector<ClipRegion>& regions, const cv::Mat& source, images::PageBox page,
                        const std::string& caption, double rotationDegrees);

}  // namespace quillmark::pdfedit
