#include "core/results/pdf_file_writer.hpp"

#include "core/util/error.hpp"

#include <mupdf/fitz.h>
#include <mupdf/pdf.h>

#include <cstdio>

namespace quillmark::results {
namespace {

// Pages held in memory between two incremental updates. Each update rewrites the page tree's
// root, so very small checkpoints would cost file size; each page image is up to a few MB.
constexpr int kPagesPerCheckpoint = 16;

std::string number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f", value);
  return text;
}

pdf_obj* standardFontObject(fz_context* context, pdf_document* document, const char* name) {
  pdf_obj* font = pdf_new_dict(context, document, 4);
  pdf_dict_put(context, font, PDF_NAME(Type), PDF_NAME(Font));
  pdf_dict_put(context, font, PDF_NAME(Subtype), PDF_NAME(Type1));
  pdf_dict_put_name(context, font, PDF_NAME(BaseFont), name);
  pdf_dict_put(context, font, PDF_NAME(Encoding), PDF_NAME(WinAnsiEncoding));
  return font;
}

struct FontFiles {
  std::string regular;  // empty when the pages do not need it
  std::string bold;
};

// The shared /Resources of text pages: /F0 /F1 standard fonts, /U0 /U1 embedded Unicode fonts.
int createResources(fz_context* context, pdf_document* document, const PdfFonts& fonts, const FontFiles& files,
                    std::string& error) {
  int object = 0;
  pdf_obj* resources = nullptr;
  pdf_obj* font = nullptr;
  fz_font* loaded = nullptr;
  fz_var(resources);
  fz_var(font);
  fz_var(loaded);
  fz_try(context) {
    resources = pdf_new_dict(context, document, 1);
    pdf_obj* fontsDict = pdf_dict_put_dict(context, resources, PDF_NAME(Font), 4);
    for (int weight = 0; weight < 2; ++weight) {
      const auto which = static_cast<FontWeight>(weight);
      font = pdf_add_object_drop(context, document, standardFontObject(context, document, fonts.standardName(which)));
      pdf_dict_puts(context, fontsDict, standardFontResource(which).c_str(), font);
      pdf_drop_obj(context, font);
      font = nullptr;
      const std::string& file = weight == 0 ? files.regular : files.bold;
      if (file.empty()) continue;
      loaded = fz_new_font_from_file(context, nullptr, file.c_str(), 0, 0);
      font = pdf_add_cid_font(context, document, loaded);
      pdf_dict_puts(context, fontsDict, unicodeFontResource(which).c_str(), font);
      pdf_drop_obj(context, font);
      font = nullptr;
      fz_drop_font(context, loaded);
      loaded = nullptr;
    }
    pdf_obj* reference = pdf_add_object(context, document, resources);
    object = pdf_to_num(context, reference);
    pdf_drop_obj(context, reference);
  }
  fz_always(context) {
    pdf_drop_obj(context, resources);
    pdf_drop_obj(context, font);
    fz_drop_font(context, loaded);
  }
  fz_catch(context) {
    object = 0;
    error = fz_caught_message(context);
  }
  return object;
}

// Adds the page and appends it to the page tree; `resources` is taken over.
void insertPage(fz_context* context, pdf_document* document, double width, double height, pdf_obj* resources,
                const std::string& content, std::string& error) {
  fz_buffer* buffer = nullptr;
  pdf_obj* page = nullptr;
  fz_var(buffer);
  fz_var(page);
  fz_try(context) {
    buffer = fz_new_buffer_from_copied_data(context, reinterpret_cast<const unsigned char*>(content.data()),
                                            content.size());
    page = pdf_add_page(context, document,
                        fz_make_rect(0, 0, static_cast<float>(width), static_cast<float>(height)), 0, resources,
                        buffer);
    pdf_insert_page(context, document, -1, page);
  }
  fz_always(context) {
    pdf_drop_obj(context, page);
    pdf_drop_obj(context, resources);
    fz_drop_buffer(context, buffer);
  }
  fz_catch(context) { error = fz_caught_message(context); }
}

fz_image* openImage(fz_context* context, std::string_view bytes) {
  fz_buffer* buffer = nullptr;
  fz_image* image = nullptr;
  fz_var(buffer);
  fz_var(image);
  fz_try(context) {
    buffer = fz_new_buffer_from_copied_data(context, reinterpret_cast<const unsigned char*>(bytes.data()),
                                            bytes.size());
    image = fz_new_image_from_buffer(context, buffer);
  }
  fz_always(context) { fz_drop_buffer(context, buffer); }
  fz_catch(context) { image = nullptr; }
  return image;
}

// /Resources << /XObject << /Im0 image >> >> with the image added to the document.
pdf_obj* imageResources(fz_context* context, pdf_document* document, fz_image* image, std::string& error) {
  pdf_obj* resources = nullptr;
  pdf_obj* reference = nullptr;
  fz_var(resources);
  fz_var(reference);
  fz_try(context) {
    reference = pdf_add_image(context, document, image);
    resources = pdf_new_dict(context, document, 1);
    pdf_obj* objects = pdf_dict_put_dict(context, resources, PDF_NAME(XObject), 1);
    pdf_dict_puts(context, objects, "Im0", reference);
  }
  fz_always(context) { pdf_drop_obj(context, reference); }
  fz_catch(context) {
    pdf_drop_obj(context, resources);
    resources = nullptr;
    error = fz_caught_message(context);
  }
  return resources;
}

}  // namespace

PdfFileWriter::PdfFileWriter(const std::filesystem::path& path, bool serif, UnicodeFontNeeds unicodeFonts)
    : path_(path), fonts_(std::make_unique<PdfFonts>(context_.get(), serif)) {
  create(unicodeFonts);
}

PdfFileWriter::~PdfFileWriter() { pdf_drop_document(context_.get(), document_); }

void PdfFileWriter::fail(const std::string& what, const std::string& error) const {
  throw util::Error(util::ErrorKind::Io, "Could not write " + path_.filename().string() + " (" + what + "): " + error);
}

void PdfFileWriter::create(UnicodeFontNeeds unicodeFonts) {
  const FontFiles files{unicodeFonts.regular ? fonts_->unicodeFile(FontWeight::Regular).string() : "",
                        unicodeFonts.bold ? fonts_->unicodeFile(FontWeight::Bold).string() : ""};
  fz_context* context = context_.get();
  std::string error;
  fz_try(context) { document_ = pdf_create_document(context); }
  fz_catch(context) { error = fz_caught_message(context); }
  if (!document_) fail("new document", error);
  resourcesObject_ = createResources(context, document_, *fonts_, files, error);
  if (resourcesObject_ == 0) fail("fonts", error);
  save(false);
}

void PdfFileWriter::save(bool incremental) {
  fz_context* context = context_.get();
  pdf_write_options options = pdf_default_write_options;
  options.do_incremental = incremental ? 1 : 0;
  options.do_compress = 1;        // content streams and font files
  options.do_compress_fonts = 1;
  options.do_compress_images = 0;  // JPEG stays as it came
  const std::string file = path_.string();
  std::string error;
  fz_try(context) { pdf_save_document(context, document_, file.c_str(), &options); }
  fz_always(context) {
    pdf_drop_document(context, document_);
    document_ = nullptr;
  }
  fz_catch(context) { error = fz_caught_message(context); }
  pagesSinceSave_ = 0;
  if (!error.empty()) fail("saving", error);
}

void PdfFileWriter::ensureOpen() {
  if (document_) return;
  fz_context* context = context_.get();
  const std::string file = path_.string();
  std::string error;
  fz_try(context) { document_ = pdf_open_document(context, file.c_str()); }
  fz_catch(context) {
    document_ = nullptr;
    error = fz_caught_message(context);
  }
  if (!document_) fail("reopening", error);
}

void PdfFileWriter::pageAdded() {
  if (++pagesSinceSave_ >= kPagesPerCheckpoint) save(true);
}

void PdfFileWriter::addTextPage(double width, double height, const std::string& content) {
  ensureOpen();
  fz_context* context = context_.get();
  pdf_obj* resources = pdf_new_indirect(context, document_, resourcesObject_, 0);
  std::string error;
  insertPage(context, document_, width, height, resources, content, error);
  if (!error.empty()) fail("page", error);
  pageAdded();
}

std::optional<images::PageSize> PdfFileWriter::imageSize(std::string_view bytes) {
  fz_image* image = openImage(context_.get(), bytes);
  if (!image) return std::nullopt;
  const images::PageSize size{image->w, image->h};
  fz_drop_image(context_.get(), image);
  return size;
}

std::optional<images::PageSize> PdfFileWriter::addImagePage(std::string_view bytes) {
  fz_context* context = context_.get();
  fz_image* image = openImage(context, bytes);
  if (!image || image->w < 1 || image->h < 1) {
    fz_drop_image(context, image);
    return std::nullopt;
  }
  const images::PageSize size{image->w, image->h};
  ensureOpen();
  std::string error;
  pdf_obj* resources = imageResources(context, document_, image, error);
  fz_drop_image(context, image);
  if (!resources) return std::nullopt;
  const std::string content = "q " + number(size.width) + " 0 0 " + number(size.height) + " 0 0 cm /Im0 Do Q\n";
  insertPage(context, document_, size.width, size.height, resources, content, error);
  if (!error.empty()) fail("image page", error);
  pageAdded();
  return size;
}

void PdfFileWriter::finish() {
  if (document_) save(true);
}

}  // namespace quillmark::results
