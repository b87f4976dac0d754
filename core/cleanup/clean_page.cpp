/*
 * Gets a library page ready for cleaning and cleans it. preparePageImages opens the PDF and either
 * cuts a large column page into parts or renders the whole page. cleanLibraryPage then sends the
 * parts through cleanParts, or the whole page with its image, if any, through guardedRequest.
 */
#include "core/cleanup/clean_page.hpp"

#include "core/cleanup/cleanup_record.hpp"
#include "core/cleanup/guarded_request.hpp"
#include "core/cleanup/part_cleaning.hpp"
#include "core/cleanup/split_page.hpp"
#include "core/cleanup/word_letters.hpp"
#include "core/images/page_encoding.hpp"
#include "core/util/error.hpp"

namespace quillmark::cleanup {
namespace {

// The whole page at 300 dpi, brought down to the upload limit when larger.
std::string wholePageImage(images::PdfDocument& document, int pageNumber, std::stop_token stop) {
  // The page's size at 300 dpi is first brought down to the upload size, so the page is rendered
  // once, at the size that is sent.
  const images::PageSize full = document.pageSize(pageNumber, kPageImageDpi);
  const cv::Size target = images::uploadSize({full.width, full.height});
  return images::fitPixelsForUpload(document.renderPixelsAtSize(pageNumber, {target.width, target.height}, stop));
}

bool isLargePage(const LibraryPageRequest& request) {
  // Splits only a column page whose OCR text is at least 35,000 bytes long and also reaches 35,000
  // by countLetters; the cheap length test comes first and skips the count for short pages.
  return request.byColumn && request.cleanup.ocrText.size() >= kSplitTextLength &&
         static_cast<size_t>(countLetters(request.cleanup.ocrText).characters) >= kSplitTextLength;
}

LibraryPageResult fromWhole(const engine::CleanupPageResult& result) {
  return {result.cleanedText, result.model, result.provider, result.cost, std::nullopt};
}

}  // namespace

PageImages preparePageImages(const LibraryPageRequest& request) {
  PageImages prepared;
  const engine::CleanupPageRequest& page = request.cleanup;
  if (page.mode != kTextImageMode || !request.pdf) return prepared;
  // A page that cannot be drawn goes without an image, which the request refuses in its own
  // words; only a cancel ends here.
  try {
    images::PdfDocument document = images::PdfDocument::open(*request.pdf, page.stop);
    if (isLargePage(request)) prepared.parts = splitPage(document, request.pageNumber, page.stop).parts;
    // A split that yields no parts falls back to the whole page's image.
    if (!prepared.parts) prepared.image = wholePageImage(document, request.pageNumber, page.stop);
  } catch (const util::CancelledError&) {
    throw;
  } catch (const util::Error&) {
    prepared = {};
  }
  return prepared;
}

LibraryPageResult cleanLibraryPage(const RemovedCheck& removed, const LibraryPageRequest& request) {
  const engine::CleanupPageRequest& page = request.cleanup;
  const PageImages prepared = preparePageImages(request);
  if (prepared.parts) return cleanParts(removed, page, *prepared.parts);
  return fromWhole(guardedRequest(removed, page, {page.ocrText, prepared.image, page.allowEmpty, page.stop}));
}

}  // namespace quillmark::cleanup
