#pragma once
// The font objects of an exported PDF, made once by MuPDF in a scratch document (the standard
// fonts' dictionaries and, when the text needs them, the embedded Unicode fonts with their
// widths and ToUnicode maps) and handed over as serialized objects under their own numbers.

#include "core/results/pdf_fonts.hpp"

#include <optional>
#include <string>
#include <vector>

struct fz_context;

namespace quillmark::results {

struct SerializedObject {
  int number = 0;
  std::string dictionary;            // "<<...>>" or any other PDF object
  std::optional<std::string> stream;  // the stream's bytes as stored (its filter is in the dictionary)
};

struct FontObjects {
  std::vector<SerializedObject> objects;  // numbered 1..n
  int resources = 0;                      // the /Resources dictionary of text pages
};

// `unicodeRegular`/`unicodeBold` are font files, empty when not needed. Throws util::Error (Io).
FontObjects buildFontObjects(fz_context* context, const PdfFonts& fonts, const std::string& unicodeRegular,
                             const std::string& unicodeBold);

// Deflates `bytes` for a /FlateDecode stream into `out`; false when zlib fails.
bool deflateInto(const std::string& bytes, std::string& out);

}  // namespace quillmark::results
