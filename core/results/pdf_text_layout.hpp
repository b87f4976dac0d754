#pragma once
// The text pages of the PDF exports: a bold heading, the text filled into lines of the text
// width, a grey footer on every page. Every measure scales by one factor, so the text pages of
// a PDF with images match the image pages in width.

#include "core/results/export_settings.hpp"

#include <string>
#include <string_view>

namespace quillmark::results {

class PdfFileWriter;

// The text as it is drawn: typographic quotes, dashes, the ellipsis and the no-break space
// become their plain forms; control characters go, except that line breaks of any kind
// become line feeds and a tab becomes four spaces (its width would otherwise be lost).
std::string cleanPdfText(std::string_view text);

struct TextPageGeometry {
  double pageWidth = 0;
  double pageHeight = 0;
  double scale = 1;  // applied to margins, gaps, positions and font sizes
  FontSizes sizes;
};

// One page of text, or several when it runs over, written into `writer`.
struct TextDocument {
  std::string heading;
  std::string text;
  std::string footer;
};

void addTextPages(PdfFileWriter& writer, const TextPageGeometry& geometry, const TextDocument& document);

}  // namespace quillmark::results
