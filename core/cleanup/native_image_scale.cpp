/*
 * Estimates the pixels-per-point scale of a page's largest drawn image, capped so the whole page
 * never holds more than that image's pixels.
 */
#include "core/cleanup/native_image_scale.hpp"

#include <algorithm>

namespace quillmark::cleanup {

double nativeImageScale(const PageDrawing& drawing) {
  const DrawnImage* largest = nullptr;
  for (const DrawnImage& image : drawing.images) {
    const double pixels = static_cast<double>(image.pixelWidth) * image.pixelHeight;
    if (!largest || pixels > static_cast<double>(largest->pixelWidth) * largest->pixelHeight) largest = &image;
  }
  const images::PageBox& page = drawing.page;
  if (!largest || largest->widthOnPage <= 0 || page.width <= 0 || page.height <= 0) return 0;
  const double acrossPage = largest->sideways
                                ? std::max(largest->pixelWidth / page.height, largest->pixelHeight / page.width)
                                : std::max(largest->pixelWidth / page.width, largest->pixelHeight / page.height);
  // E.g. a 3000×2000 image on a 600×800 page gives max(5, 2.5) = 5 upright or max(3.75, 3.33) =
  // 3.75 sideways; drawn 400 points wide (7.5), sideways it returns 3.75.
  return std::min(largest->pixelWidth / largest->widthOnPage, acrossPage);
}

}  // namespace quillmark::cleanup
