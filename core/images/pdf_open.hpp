#pragma once
// Opening a PDF with MuPDF and getting past its password check, for every reader of PDFs
// (page rendering, library text extraction). Never throws: failures come back with MuPDF's
// message, which the caller turns into its own error.

#include <string>

struct fz_context;
struct fz_document;

namespace quillmark::images {

// The document at `path` (owned by the caller, dropped with fz_drop_document), or null with
// `error` set.
fz_document* openPdf(fz_context* context, const std::string& path, std::string& error);

struct Opened {
  bool locked = false;  // a user password is needed
  int pages = -1;       // -1 when counting failed (`error` says why)
};

// Tries the empty password first, as viewers do: a PDF with only an owner password opens.
Opened unlockAndCount(fz_context* context, fz_document* document, std::string& error);

}  // namespace quillmark::images
