#pragma once
// A PDF written straight to disk, one object after another: each page (its image, its content
// stream, its dictionary) is in the file before the next one is made, and only the page tree
// and the cross-reference table wait for the end. A PDF of thousands of page images therefore
// needs the memory of one page, and time in proportion to its size. The fonts' objects come
// from MuPDF (pdf_font_objects); text is measured and encoded by PdfFonts.

#include "core/images/pdf_context.hpp"
#include "core/images/pdf_document.hpp"
#include "core/results/pdf_fonts.hpp"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmark::results {

struct UnicodeFontNeeds {
  bool regular = false;
  bool bold = false;
};

class PdfFileWriter {
public:
  // Creates or truncates the file and writes the fonts the pages will use. Throws util::Error
  // (Io) when it cannot be written or a needed Unicode font is missing.
  PdfFileWriter(const std::filesystem::path& path, bool serif, UnicodeFontNeeds unicodeFonts);
  ~PdfFileWriter();
  PdfFileWriter(const PdfFileWriter&) = delete;
  PdfFileWriter& operator=(const PdfFileWriter&) = delete;

  // Measuring and drawing text for content streams; valid while the writer lives.
  PdfFonts& fonts() { return *fonts_; }

  // A page of `width` x `height` points whose content stream is `content` (using the fonts).
  // Throws util::Error (Io).
  void addTextPage(double width, double height, const std::string& content);

  // The pixel size of the page an image makes, or nothing when it cannot be read.
  std::optional<images::PageSize> imageSize(std::string_view bytes);

  // A page exactly the image's pixel size, one pixel per point, the image filling it (see
  // pdf_page_image for when a JPEG goes in unchanged). Nothing, and no page, when the image
  // cannot be read. Throws util::Error (Io).
  std::optional<images::PageSize> addImagePage(std::string_view bytes);

  // Writes the page tree, the catalog and the cross-reference table. Throws util::Error (Io).
  void finish();

private:
  int reserveObject();
  void writeObject(int number, const std::string& dictionary, const std::string* stream = nullptr);
  void addPage(double width, double height, const std::string& resources, const std::string& content);
  [[noreturn]] void fail() const;

  std::filesystem::path path_;
  images::PdfContext context_;
  std::unique_ptr<PdfFonts> fonts_;
  std::ofstream out_;
  std::int64_t written_ = 0;
  std::vector<std::int64_t> offsets_;  // by object number; 0 is the free head
  int resourcesObject_ = 0;
  int pagesObject_ = 0;
  std::vector<int> pageObjects_;
};

}  // namespace quillmark::results
