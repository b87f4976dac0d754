/*
 * Turns page image bytes into a JPEG the PDF can embed and reports the page size it makes.
 * passThroughJpeg uses MuPDF only to read the image's header; an upright 8-bit gray or RGB JPEG
 * then goes in as its original bytes. Any other image is decoded by the images codec and
 * re-encoded as an RGB JPEG at the page quality. embeddedSize takes the same two paths, so it
 * reports the size embeddableJpeg would produce. Unreadable bytes give nothing.
 */
#include "core/results/pdf_page_image.hpp"

#include "core/images/image_codec.hpp"

#include <mupdf/fitz.h>

namespace quillmark::results {
namespace {

struct JpegHeader {
  images::PageSize size;
  int components = 0;
};

// The header of a JPEG that can go in unchanged: upright, gray or RGB. Nothing otherwise.
std::optional<JpegHeader> passThroughJpeg(fz_context* context, std::string_view bytes) {
  fz_buffer* buffer = nullptr;
  fz_image* image = nullptr;
  std::optional<JpegHeader> header;
  fz_var(buffer);
  fz_var(image);
  fz_try(context) {
    buffer = fz_new_buffer_from_copied_data(context, reinterpret_cast<const unsigned char*>(bytes.data()),
                                            bytes.size());
    image = fz_new_image_from_buffer(context, buffer);
    fz_compressed_buffer* compressed = fz_compressed_image_buffer(context, image);
    const bool jpeg = compressed && compressed->params.type == FZ_IMAGE_JPEG;
    // An orientation above 1 asks for a turn or flip, which the unchanged bytes would not show.
    const bool upright = fz_image_orientation(context, image) <= 1;
    if (jpeg && upright && (image->n == 1 || image->n == 3) && image->bpc == 8 && image->w > 0 && image->h > 0) {
      header = JpegHeader{{image->w, image->h}, image->n};
    }
  }
  fz_always(context) {
    fz_drop_image(context, image);
    fz_drop_buffer(context, buffer);
  }
  // Any MuPDF error, such as bytes that are not an image, means no pass-through; the codec then
  // tries to decode them.
  fz_catch(context) { header.reset(); }
  return header;
}

constexpr double kReencodeQuality = images::kPageJpegQuality;

}  // namespace

std::optional<EmbeddableJpeg> embeddableJpeg(fz_context* context, std::string_view bytes) {
  if (const auto header = passThroughJpeg(context, bytes)) {
    return EmbeddableJpeg{std::string(bytes), header->size, header->components};
  }
  try {
    const cv::Mat pixels = images::decodeImage(bytes);  // onto white, orientation applied
    if (pixels.empty()) return std::nullopt;
    // A re-encoded image always has 3 components.
    return EmbeddableJpeg{images::encodeJpeg(pixels, kReencodeQuality), {pixels.cols, pixels.rows}, 3};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

std::optional<images::PageSize> embeddedSize(fz_context* context, std::string_view bytes) {
  if (const auto header = passThroughJpeg(context, bytes)) return header->size;
  try {
    const cv::Mat pixels = images::decodeImage(bytes);
    if (pixels.empty()) return std::nullopt;
    return images::PageSize{pixels.cols, pixels.rows};
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

}  // namespace quillmark::results
