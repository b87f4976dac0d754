#include "core/cleanup/split_page.hpp"

#include "core/cleanup/grey_image.hpp"
#include "core/cleanup/native_image_scale.hpp"
#include "core/cleanup/page_drawing.hpp"
#include "core/images/page_encoding.hpp"
#include "core/images/rounding.hpp"
#include "core/util/error.hpp"

#include <algorithm>

namespace quillmark::cleanup {
namespace {

GreyImage greyPage(images::PdfDocument& document, int pageNumber, const images::PageBox& page,
                   std::stop_token stop) {
  const int height = std::max(1, images::roundHalfUpToInt(kGreyImageWidth * page.height / page.width));
  return greyFromBgr(document.renderPixelsAtSize(pageNumber, {kGreyImageWidth, height}, stop));
}

// The part's scale, lowered when its longer side would pass the upload limit.
double scaleForPart(const images::PageArea& rect, const images::PageBox& page, double scale) {
  const double longer = std::max((rect.x1 - rect.x0) * page.width, (rect.y1 - rect.y0) * page.height) * scale;
  return longer > kMaxPartSide ? scale * kMaxPartSide / longer : scale;
}

// False when a part cannot be drawn: the page then goes whole.
bool renderParts(images::PdfDocument& document, int pageNumber, const images::PageBox& page, double scale,
                 std::vector<PagePart>& parts, std::stop_token stop) {
  for (PagePart& part : parts) {
    try {
      const cv::Mat pixels =
          document.renderArea(pageNumber, part.rect, scaleForPart(part.rect, page, scale), stop);
      part.imageBase64 = images::fitPixelsForUpload(pixels);
    } catch (const util::CancelledError&) {
      throw;
    } catch (const util::Error&) {
      return false;
    }
  }
  return true;
}

}  // namespace

double partRenderScale(double nativeScale) {
  return nativeScale > 0 ? std::max(nativeScale, kMinPartScale) : kDefaultPartScale;
}

PageSplit splitPage(images::PdfDocument& document, int pageNumber, std::stop_token stop) {
  const PageDrawing drawing = readPageDrawing(document, pageNumber, stop);
  PageSplit split{nativeImageScale(drawing), std::nullopt};
  if (drawing.page.width <= 0 || drawing.page.height <= 0) return split;
  split.parts = planPageParts(greyPage(document, pageNumber, drawing.page, stop), drawing.words);
  if (split.parts &&
      !renderParts(document, pageNumber, drawing.page, partRenderScale(split.nativeScale), *split.parts, stop)) {
    split.parts.reset();
  }
  return split;
}

}  // namespace quillmark::cleanup
