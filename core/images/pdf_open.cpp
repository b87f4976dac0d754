/*
 * Opens a PDF through MuPDF and counts its pages, turning MuPDF's exceptions into a null document
 * or a count of -1, with MuPDF's message copied into `error`.
 */
#include "core/images/pdf_open.hpp"

#include "core/images/page_tree.hpp"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

namespace quillmark::images {

fz_document* openPdf(fz_context* context, const std::string& path, std::string& error) {
  fz_document* document = nullptr;
  // fz_var keeps `document` intact across the jump back into fz_catch.
  fz_var(document);
  fz_try(context) {
    document = &pdf_open_document(context, path.c_str())->super;
  }
  fz_catch(context) {
    document = nullptr;
    error = fz_caught_message(context);
  }
  return document;
}

Opened unlockAndCount(fz_context* context, fz_document* document, std::string& error) {
  Opened opened;
  fz_try(context) {
    if (fz_needs_password(context, document) && !fz_authenticate_password(context, document, "")) {
      opened.locked = true;
    } else {
      opened.pages = fz_count_pages(context, document);
      pdf_document* pdf = pdf_document_from_fz_document(context, document);
      // MuPDF's count is handed to countPageTreePages, and its result replaces that count for a
      // PDF.
      if (pdf) opened.pages = countPageTreePages(context, pdf, opened.pages);
    }
  }
  fz_catch(context) {
    // -1 marks a failed count, distinct from a file with zero pages, even if a count was already
    // stored.
    opened.pages = -1;
    error = fz_caught_message(context);
  }
  return opened;
}

}  // namespace quillmark::images
