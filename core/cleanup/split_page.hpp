#pragma once
// Cutting a large newspaper page into parts for clean-up. Sent whole, such a page comes back
// from a model with whole columns missing; cut along its printed columns, each part is small
// enough to be read in full. A page without a regular column grid is sent whole.

#include "core/cleanup/page_parts.hpp"
#include "core/images/pdf_document.hpp"

#include <optional>
#include <stop_token>
#include <vector>

namespace quillmark::cleanup {

// Parts are drawn at the resolution of the page's own scan. Without an image, at 300 dpi; a
// page whose largest image is a small logo would otherwise come out at a few dpi, so never
// below 150 dpi.
constexpr double kDefaultPartScale = 300.0 / 72;
constexpr double kMinPartScale = 150.0 / 72;
constexpr int kMaxPartSide = 3072;
// A page up to this many pixels at the parts' scale (a broadsheet scanned at 400 dpi, about
// 150 MB) is drawn once and the parts cut out of it; a larger one is drawn part by part.
constexpr double kWholePageCanvasPixels = 50e6;

struct PageSplit {
  double nativeScale = 0;                      // see nativeImageScale
  std::optional<std::vector<PagePart>> parts;  // with images; nothing: send the page whole
};

// The page's parts, each with its image, or no parts when the page has no regular grid, too
// little of its text inside the grid, or a part fails to render. Throws util::Error when the
// page cannot be read at all, CancelledError on `stop`. The page's drawing is released as
// soon as every part is encoded.
PageSplit splitPage(images::PdfDocument& document, int pageNumber, std::stop_token stop = {});

// Pixels per point at which parts are drawn, from the page's native image scale.
double partRenderScale(double nativeScale);

}  // namespace quillmark::cleanup
