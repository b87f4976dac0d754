#pragma once
// The resolution a page's pictures were made at. A scanned page drawn at its scan's own
// resolution shows every pixel the scan has and nothing more: below it detail is lost, above
// it the image only grows.

#include "core/cleanup/page_drawing.hpp"

namespace quillmark::cleanup {

// Pixels per point at which the page renders at the resolution of its largest image (by pixel
// count; the first of equals), never beyond the scale at which the whole page would hold that
// image's pixels; 0 when the page draws no image.
double nativeImageScale(const PageDrawing& drawing);

}  // namespace quillmark::cleanup
