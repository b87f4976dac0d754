#pragma once
// Page text from a PDF's text layer: the one extraction every library feature uses, so the
// index, the search hits, clean-ups and the viewer all see the same text at the same offsets.
//
// The text follows the order the text is drawn in (the content stream), not a guessed reading
// order: an OCR layer is drawn in the order the OCR engine read the page. Each visual line is
// one or more text items; an item is followed by a line break when it ends its visual line,
// else by one space unless it already ends in one. Invisible text (the usual OCR layer over a
// scan) is kept, hyphens at line ends are kept and words are not joined over lines, ligatures
// become their letters, and code points a broken ToUnicode map produces that are not text
// (controls, surrogates, values past U+10FFFF) become U+FFFD, so the text is valid UTF-8.

#include "core/library/page_layout.hpp"
#include "core/util/error.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stop_token>
#include <string>
#include <vector>

namespace quillmark::library {

// PDFs larger than this are not read at all: their text would not fit a page-text record
// worth keeping, and opening them could exhaust memory on a large library run.
inline constexpr std::int64_t kMaxExtractBytes = 100LL * 1024 * 1024;

// "PDF too large to extract ({N} MB)", N the size in MiB rounded to a whole number.
class PdfTooLargeError : public util::Error {
public:
  explicit PdfTooLargeError(std::int64_t size);
  std::int64_t size() const noexcept { return size_; }

private:
  std::int64_t size_;
};

struct ExtractedPage {
  int pageNumber = 0;          // 1-based
  double width = 0;            // points at scale 1
  double height = 0;
  std::string text;
  PageLayout layout;           // empty unless asked for
};

// Reads PDFs one after the other, each through images::PdfDocument (a MuPDF context of its
// own per document). Not thread-safe: give each thread its own reader.
class PdfTextReader {
public:
  PdfTextReader();
  ~PdfTextReader();
  PdfTextReader(const PdfTextReader&) = delete;
  PdfTextReader& operator=(const PdfTextReader&) = delete;

  // Every page of the PDF at `path`, in page order; `withLayout` also fills each page's layout.
  // The document is opened and closed within the call. Throws PdfTooLargeError before opening
  // a file over kMaxExtractBytes; util::Error (Format) for an empty, unreadable or
  // password-protected file, (Io) for one that cannot be opened; util::CancelledError when
  // `stop` fires. A page that cannot be read comes back with empty text.
  std::vector<ExtractedPage> read(const std::filesystem::path& path, bool withLayout = false,
                                  std::stop_token stop = {});
  // One page as `read` gives it, without reading the others (the viewer's page of a long PDF).
  // Throws as `read` does, and util::Error (Invalid) "Page {n} not found" past the last page.
  ExtractedPage readPage(const std::filesystem::path& path, int pageNumber, bool withLayout,
                         std::stop_token stop = {});
};

}  // namespace quillmark::library
