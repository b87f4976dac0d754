#include "core/cleanup/split_page.hpp"

#include "core/cleanup/grey_image.hpp"
#include "core/cleanup/native_image_scale.hpp"
#include "core/cleanup/page_drawing.hpp"
#include "core/images/page_encoding.hpp"
#include "core/images/rounding.hpp"
#include "core/util/error.hpp"

#include <opencv2/imgproc.hpp>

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

// Each part cut out of one drawing of the whole page: a scan is decoded once, where drawing
// the parts one by one decodes it again for every part (most image codecs must read a stream
// from its top to reach any row).
void cropParts(const cv::Mat& canvas, const images::PageBox& page, double scale, std::vector<PagePart>& parts,
               const std::stop_token& stop) {
  for (PagePart& part : parts) {
    if (stop.stop_requested()) throw util::CancelledError();
    const auto pixel = [](double fraction, int side) {
      return std::clamp(images::roundHalfUpToInt(fraction * side), 0, side);
    };
    const int x0 = pixel(part.rect.x0, canvas.cols);
    const int y0 = pixel(part.rect.y0, canvas.rows);
    const cv::Rect area(x0, y0, std::max(1, pixel(part.rect.x1, canvas.cols) - x0),
                        std::max(1, pixel(part.rect.y1, canvas.rows) - y0));
    const cv::Mat crop = canvas(area & cv::Rect(0, 0, canvas.cols, canvas.rows));
    const double partScale = scaleForPart(part.rect, page, scale);
    if (partScale >= scale) {
      part.imageBase64 = images::fitPixelsForUpload(crop);
      continue;
    }
    cv::Mat smaller;
    cv::resize(crop, smaller, cv::Size(), partScale / scale, partScale / scale, cv::INTER_AREA);
    part.imageBase64 = images::fitPixelsForUpload(smaller);
  }
}

// Parts of a page too large to draw whole within the budget, drawn one at a time.
void drawPartsOneByOne(images::PdfDocument& document, int pageNumber, const images::PageBox& page, double scale,
                       std::vector<PagePart>& parts, const std::stop_token& stop) {
  for (PagePart& part : parts) {
    const cv::Mat pixels = document.renderArea(pageNumber, part.rect, scaleForPart(part.rect, page, scale), stop);
    part.imageBase64 = images::fitPixelsForUpload(pixels);
  }
}

// False when the parts cannot be drawn: the page then goes whole.
bool renderParts(images::PdfDocument& document, int pageNumber, const images::PageBox& page, double scale,
                 std::vector<PagePart>& parts, std::stop_token stop) {
  try {
    if (page.width * scale * page.height * scale <= kWholePageCanvasPixels) {
      cropParts(document.renderArea(pageNumber, {}, scale, stop), page, scale, parts, stop);
    } else {
      drawPartsOneByOne(document, pageNumber, page, scale, parts, stop);
    }
  } catch (const util::CancelledError&) {
    throw;
  } catch (const util::Error&) {
    return false;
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
