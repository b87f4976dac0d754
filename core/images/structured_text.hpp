#pragma once
// A page's structured text as MuPDF builds it, handed out by PdfDocument::readText. Only the
// readers of text layers include this, and with it MuPDF's own header.

#include <mupdf/fitz.h>

namespace quillmark::images {

// Borrowed: valid only inside the readText callback it is handed to.
struct StructuredText {
  const fz_stext_page& page;
};

}  // namespace quillmark::images
