#pragma once
// A PDF written to disk page by page through MuPDF. Pages are kept in memory only until the
// next checkpoint: every few pages the new objects are appended to the file as an incremental
// update and the document is reopened from disk, so a PDF of thousands of page images needs
// the memory of a few pages, not of the whole file.

#include "core/images/pdf_context.hpp"
#include "core/images/pdf_document.hpp"
#include "core/results/pdf_fonts.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

struct pdf_document;

namespace quillmark::results {

struct UnicodeFontNeeds {
  bool regular = false;
  bool bold = false;
};

class PdfFileWriter {
public:
  // Creates or truncates the file with the fonts the pages will use. Throws util::Error (Io)
  // when it cannot be written or a needed Unicode font is missing.
  PdfFileWriter(const std::filesystem::path& path, bool serif, UnicodeFontNeeds unicodeFonts);
  ~PdfFileWriter();
  PdfFileWriter(const PdfFileWriter&) = delete;
  PdfFileWriter& operator=(const PdfFileWriter&) = delete;

  // Measuring and drawing text for content streams; valid while the writer lives.
  PdfFonts& fonts() { return *fonts_; }

  // A page of `width` x `height` points whose content stream is `content` (using the fonts).
  // Throws util::Error (Io).
  void addTextPage(double width, double height, const std::string& content);

  // The pixel size of an image MuPDF can embed (JPEG, PNG...), or nothing.
  std::optional<images::PageSize> imageSize(std::string_view bytes);

  // A page exactly the image's pixel size, one pixel per point, the image filling it. A JPEG is
  // embedded as it is, without recompression. Nothing (and no page) when the image cannot be read.
  std::optional<images::PageSize> addImagePage(std::string_view bytes);

  // Writes what is left. Throws util::Error (Io).
  void finish();

private:
  void create(UnicodeFontNeeds unicodeFonts);
  void ensureOpen();
  void pageAdded();
  void save(bool incremental);
  [[noreturn]] void fail(const std::string& what, const std::string& error) const;

  std::filesystem::path path_;
  images::PdfContext context_;
  std::unique_ptr<PdfFonts> fonts_;
  pdf_document* document_ = nullptr;
  int resourcesObject_ = 0;
  int pagesSinceSave_ = 0;
};

}  // namespace quillmark::results
