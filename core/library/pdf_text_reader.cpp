/*
 * Reads page text through images::PdfDocument and MuPDF structured text, feeding each
 * structured-text line to a PageTextBuilder as one item. read and readPage both check the file
 * size before opening the file and turn open failures into util::Error. Both read pages through
 * readDocumentPage, where a page that fails comes back empty unless the run was cancelled. Lines
 * and characters drawn by an earlier write-back are left out, so they do not mix into the
 * extracted text.
 */
#include "core/library/pdf_text_reader.hpp"

#include "core/images/pdf_document.hpp"
#include "core/images/structured_text.hpp"
#include "core/library/page_text_builder.hpp"
#include "core/library/written_text_mark.hpp"

#include <cmath>
#include <cstring>
#include <optional>

namespace quillmark::library {
namespace {

constexpr double kBytesPerMiB = 1024.0 * 1024.0;
// A line whose baseline leans more than this (as the sine of its angle) is not horizontal.
constexpr float kHorizontalTolerance = 0.05F;
constexpr float kMarkSizeTolerance = 0.01F;

std::string tooLargeMessage(std::int64_t size) {
  // The size is shown in MiB, rounded: a file of 157286400 bytes gives "150 MB".
  return "PDF too large to extract (" + std::to_string(std::llround(static_cast<double>(size) / kBytesPerMiB)) + " MB)";
}

[[noreturn]] void formatError(const std::string& message) {
  throw util::Error(util::ErrorKind::Format, message);
}

TextBox boxOf(const fz_quad& quad) {
  const fz_rect rect = fz_rect_from_quad(quad);
  return {rect.x0, rect.y0, rect.x1, rect.y1};
}

ItemGeometry geometryOf(const fz_stext_line& line) {
  ItemGeometry geometry;
  // A line is horizontal only in horizontal writing mode, running rightwards, with a vertical
  // direction component under 0.05 (about 2.9 degrees of slope).
  geometry.horizontal = line.wmode == 0 && std::fabs(line.dir.y) < kHorizontalTolerance && line.dir.x > 0;
  geometry.x0 = line.bbox.x0;
  geometry.x1 = line.bbox.x1;
  // The first character's origin gives the baseline. A line with no characters falls back to the
  // bottom of its box, and its size stays 0.
  geometry.baseline = line.first_char ? line.first_char->origin.y : line.bbox.y1;
  for (const fz_stext_char* c = line.first_char; c; c = c->next) geometry.size = std::max(geometry.size, c->size);
  return geometry;
}

// Text an earlier write-back drew (written_text_mark.hpp): not part of the page's OCR.
bool isWrittenBack(const fz_stext_char& c) {
  // All of these must hold: the character has a font, its colour and its font name equal the
  // write-back mark's, and its size is within 0.01 of the mark's size.
  return c.font && c.color == kWrittenTextColor && std::fabs(c.size - kWrittenTextSize) < kMarkSizeTolerance &&
         std::strcmp(fz_font_name(nullptr, c.font), kWrittenTextFont) == 0;
}

// A line with no characters passes this test, so it is skipped as well.
bool isWrittenBack(const fz_stext_line& line) {
  for (const fz_stext_char* c = line.first_char; c; c = c->next) {
    if (!isWrittenBack(*c)) return false;
  }
  return true;
}

// The page's structured text, in displayed points from the top left.
ExtractedPage pageFromText(const fz_stext_page& text, bool withLayout) {
  PageTextBuilder builder(withLayout);
  for (const fz_stext_block* block = text.first_block; block; block = block->next) {
    // Image blocks and other non-text blocks carry no characters and are skipped.
    if (block->type != FZ_STEXT_BLOCK_TEXT) continue;
    for (const fz_stext_line* line = block->u.t.first_line; line; line = line->next) {
      // A wholly written-back line is skipped before beginItem, so it adds no line break or space.
      // A mixed line keeps only its other characters.
      if (isWrittenBack(*line)) continue;
      builder.beginItem(geometryOf(*line));
      for (const fz_stext_char* c = line->first_char; c; c = c->next) {
        if (isWrittenBack(*c)) continue;
        builder.addChar(static_cast<char32_t>(c->c), boxOf(c->quad));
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

PdfTextReader::PdfTextReader() = default;
PdfTextReader::~PdfTextReader() = default;

namespace {

std::int64_t checkedSize(const std::filesystem::path& path) {
  std::error_code error;
  const auto size = std::filesystem::file_size(path, error);
  if (error) throw util::Error(util::ErrorKind::Io, "Could not open the file: " + error.message());
  // The size check comes before any parsing, so an oversized file is refused without being opened.
  // A file_size failure, such as a missing file, becomes an Io error.
  if (static_cast<std::int64_t>(size) > kMaxExtractBytes) throw PdfTooLargeError(static_cast<std::int64_t>(size));
  if (size == 0) formatError("The file is empty");
  return static_cast<std::int64_t>(size);
}

// The document, or the reason in the words the Library shows; nothing for a PDF without pages.
std::optional<images::PdfDocument> openDocument(const std::filesystem::path& path, std::stop_token stop) {
  try {
    return images::PdfDocument::open(path, std::move(stop));
  } catch (const images::PdfOpenError& error) {
    switch (error.failure()) {
      // formatError never returns, so these cases do not fall through. A failure value outside the
      // three rethrows the original error.
      case images::PdfOpenFailure::Locked: formatError("The PDF is password-protected");
      // For a PDF with no pages, read returns an empty list and readPage reports the page as not
      // found.
      case images::PdfOpenFailure::NoPages: return std::nullopt;
      case images::PdfOpenFailure::Unreadable: formatError("Not a readable PDF (" + error.detail() + ")");
    }
    throw;
  }
}

ExtractedPage readDocumentPage(images::PdfDocument& document, int number, bool withLayout, std::stop_token stop) {
  ExtractedPage page;
  try {
    const images::PageBox box = document.readText(
        number, [&](const images::StructuredText& text) { page = pageFromText(text.page, withLayout); }, stop);
    page.width = box.width;
    page.height = box.height;
  } catch (const util::CancelledError&) {
    throw;
  } catch (const util::Error&) {
    page = {};  // a page MuPDF cannot read has no text; the document's other pages still count
  }
  // The number is set after the catch, so a page that failed still carries its number.
  page.pageNumber = number;
  return page;
}

}  // namespace

std::vector<ExtractedPage> PdfTextReader::read(const std::filesystem::path& path, bool withLayout,
                                               std::stop_token stop) {
  checkedSize(path);
  auto document = openDocument(path, stop);
  std::vector<ExtractedPage> pages;
  if (!document) return pages;
  pages.reserve(static_cast<size_t>(document->pageCount()));
  for (int number = 1; number <= document->pageCount(); ++number) {
    pages.push_back(readDocumentPage(*document, number, withLayout, stop));
  }
  // Checked again after the loop, so a stop that no page read reported still ends the call with
  // CancelledError instead of returning the pages.
  if (stop.stop_requested()) throw util::CancelledError();
  return pages;
}

ExtractedPage PdfTextReader::readPage(const std::filesystem::path& path, int pageNumber, bool withLayout,
                                      std::stop_token stop) {
  checkedSize(path);
  auto document = openDocument(path, stop);
  // Pages are 1-based. A page number of 0, a negative number, one past the count, or any number
  // for a PDF without pages all give "Page n not found".
  if (!document || pageNumber < 1 || pageNumber > document->pageCount()) {
    throw util::Error(util::ErrorKind::Invalid, "Page " + std::to_string(pageNumber) + " not found");
  }
  return readDocumentPage(*document, pageNumber, withLayout, stop);
}

}  // namespace quillmark::library
