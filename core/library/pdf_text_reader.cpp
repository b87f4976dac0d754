#include "core/library/pdf_text_reader.hpp"

#include "core/images/pdf_context.hpp"
#include "core/images/pdf_open.hpp"
#include "core/library/page_text_builder.hpp"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <cmath>
#include <optional>

namespace quillmark::library {
namespace {

constexpr double kBytesPerMiB = 1024.0 * 1024.0;
// A line whose baseline leans more than this (as the sine of its angle) is not horizontal.
constexpr float kHorizontalTolerance = 0.05F;

std::string tooLargeMessage(std::int64_t size) {
  return "PDF too large to extract (" + std::to_string(std::llround(static_cast<double>(size) / kBytesPerMiB)) + " MB)";
}

[[noreturn]] void formatError(const std::string& message) {
  throw util::Error(util::ErrorKind::Format, message);
}

// The page's structured text in drawing order, and its bounds; null when the page fails.
fz_stext_page* loadTextPage(fz_context* context, fz_document* document, int index, fz_cookie* cookie,
                            fz_rect& bounds) {
  fz_page* page = nullptr;
  fz_stext_page* text = nullptr;
  fz_device* device = nullptr;
  fz_var(page);
  fz_var(text);
  fz_var(device);
  fz_try(context) {
    page = fz_load_page(context, document, index);
    bounds = fz_bound_page(context, page);
    text = fz_new_stext_page(context, bounds);
    // No flag: ligatures expand to letters, whitespace is normalised, spaces are inserted at
    // gaps between words, and hyphens stay as drawn.
    fz_stext_options options{};
    device = fz_new_stext_device(context, text, &options);
    fz_run_page_contents(context, page, device, fz_identity, cookie);
    fz_close_device(context, device);
  }
  fz_always(context) {
    fz_drop_device(context, device);
    fz_drop_page(context, page);
  }
  fz_catch(context) {
    fz_drop_stext_page(context, text);
    text = nullptr;
  }
  return text;
}

TextBox boxOf(const fz_quad& quad, const fz_rect& bounds) {
  const fz_rect rect = fz_rect_from_quad(quad);
  return {rect.x0 - bounds.x0, rect.y0 - bounds.y0, rect.x1 - bounds.x0, rect.y1 - bounds.y0};
}

ItemGeometry geometryOf(const fz_stext_line& line, const fz_rect& bounds) {
  ItemGeometry geometry;
  geometry.horizontal = line.wmode == 0 && std::fabs(line.dir.y) < kHorizontalTolerance && line.dir.x > 0;
  geometry.x0 = line.bbox.x0 - bounds.x0;
  geometry.x1 = line.bbox.x1 - bounds.x0;
  geometry.baseline = line.first_char ? line.first_char->origin.y - bounds.y0 : line.bbox.y1 - bounds.y0;
  for (const fz_stext_char* c = line.first_char; c; c = c->next) geometry.size = std::max(geometry.size, c->size);
  return geometry;
}

ExtractedPage pageFromText(const fz_stext_page& text, const fz_rect& bounds, bool withLayout) {
  PageTextBuilder builder(withLayout);
  for (const fz_stext_block* block = text.first_block; block; block = block->next) {
    if (block->type != FZ_STEXT_BLOCK_TEXT) continue;
    for (const fz_stext_line* line = block->u.t.first_line; line; line = line->next) {
      builder.beginItem(geometryOf(*line, bounds));
      for (const fz_stext_char* c = line->first_char; c; c = c->next) {
        builder.addChar(static_cast<char32_t>(c->c), boxOf(c->quad, bounds));
      }
    }
  }
  ExtractedPage page;
  page.text = builder.finishText();
  page.layout = builder.takeLayout();
  return page;
}

}  // namespace

PdfTooLargeError::PdfTooLargeError(std::int64_t size)
    : util::Error(util::ErrorKind::Invalid, tooLargeMessage(size), "PdfTooLarge"), size_(size) {}

struct PdfTextReader::Context {
  images::PdfContext pdf;
};

PdfTextReader::PdfTextReader() : context_(std::make_unique<Context>()) {}
PdfTextReader::~PdfTextReader() = default;

namespace {

// Owns one open document and drops it with the context it was opened in.
class OpenDocument {
public:
  OpenDocument(fz_context* context, fz_document* document) : context_(context), document_(document) {}
  ~OpenDocument() { fz_drop_document(context_, document_); }
  OpenDocument(const OpenDocument&) = delete;
  OpenDocument& operator=(const OpenDocument&) = delete;
  fz_document* get() const { return document_; }

private:
  fz_context* context_;
  fz_document* document_;
};

class TextPage {
public:
  TextPage(fz_context* context, fz_stext_page* page) : context_(context), page_(page) {}
  ~TextPage() { fz_drop_stext_page(context_, page_); }
  TextPage(const TextPage&) = delete;
  TextPage& operator=(const TextPage&) = delete;
  const fz_stext_page* get() const { return page_; }

private:
  fz_context* context_;
  fz_stext_page* page_;
};

std::int64_t checkedSize(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error) throw util::Error(util::ErrorKind::Io, "Could not open the file: " + error.message());
  if (static_cast<std::int64_t>(size) > kMaxExtractBytes) throw PdfTooLargeError(static_cast<std::int64_t>(size));
  if (size == 0) formatError("The file is empty");
  return static_cast<std::int64_t>(size);
}

}  // namespace

std::vector<ExtractedPage> PdfTextReader::read(const std::filesystem::path& path, bool withLayout,
                                               std::stop_token stop) {
  checkedSize(path);
  if (stop.stop_requested()) throw util::CancelledError();
  fz_context* context = context_->pdf.get();
  std::string error;
  const OpenDocument document(context, images::openPdf(context, path.string(), error));
  if (!document.get()) formatError("Not a readable PDF (" + error + ")");
  const images::Opened opened = images::unlockAndCount(context, document.get(), error);
  if (opened.locked) formatError("The PDF is password-protected");
  if (opened.pages < 0) formatError("Not a readable PDF (" + error + ")");
  const int pageCount = opened.pages;

  fz_cookie cookie{};
  const std::stop_callback abortPage(stop, [&cookie] { cookie.abort = 1; });
  std::vector<ExtractedPage> pages;
  pages.reserve(static_cast<size_t>(pageCount));
  for (int index = 0; index < pageCount; ++index) {
    if (stop.stop_requested()) throw util::CancelledError();
    fz_rect bounds = fz_empty_rect;
    const TextPage text(context, loadTextPage(context, document.get(), index, &cookie, bounds));
    ExtractedPage page = text.get() ? pageFromText(*text.get(), bounds, withLayout) : ExtractedPage{};
    page.pageNumber = index + 1;
    page.width = bounds.x1 - bounds.x0;
    page.height = bounds.y1 - bounds.y0;
    pages.push_back(std::move(page));
  }
  if (stop.stop_requested()) throw util::CancelledError();
  return pages;
}

}  // namespace quillmark::library
