/*
 * Wraps one MuPDF font, the bold sans-serif file from results::unicodeFontFile, for measuring and
 * drawing text at a fixed pixel size. The font is loaded once in the constructor inside the
 * object's own MuPDF context. width and middleToBaseline scale font metrics by the pixel size, and
 * drawWhite paints straight into the caller's image buffer.
 */
#include "core/pdfedit/caption_font.hpp"

#include "core/results/unicode_font.hpp"
#include "core/util/utf8.hpp"
#include "core/util/error.hpp"

#include <mupdf/fitz.h>

#include <string>

namespace quillmark::pdfedit {

CaptionFont::CaptionFont(double pixelSize) : size_(pixelSize) {
  const std::string path = results::unicodeFontFile(results::FontStyle::SansBold).string();
  fz_context* ctx = context_.get();
  // MuPDF reports failure by throwing through fz_try, so the catch turns it into a null font,
  // which the check below reports as util::Error.
  fz_try(ctx) { font_ = fz_new_font_from_file(ctx, nullptr, path.c_str(), 0, 0); }
  fz_catch(ctx) { font_ = nullptr; }
  if (!font_) throw util::Error(util::ErrorKind::Io, "Could not load the caption font " + path);
}

CaptionFont::~CaptionFont() { fz_drop_font(context_.get(), font_); }

double CaptionFont::width(std::string_view utf8) const {
  fz_context* ctx = context_.get();
  float total = 0;
  size_t position = 0;
  fz_var(total);
  fz_var(position);
  fz_try(ctx) {
    while (position < utf8.size()) {
      const auto c = static_cast<int>(util::nextCodePoint(utf8, position));
      // Glyph advances come in units of the em, which the final multiplication by size_ turns into
      // pixels.
      total += fz_advance_glyph(ctx, font_, fz_encode_character(ctx, font_, c), 0);
    }
  }
  // Any MuPDF error while measuring makes the width 0 rather than throwing.
  fz_catch(ctx) { total = 0; }
  return total * size_;
}

double CaptionFont::middleToBaseline() const {
  fz_context* ctx = context_.get();
  return (fz_font_ascender(ctx, font_) + fz_font_descender(ctx, font_)) / 2 * size_;
}

void CaptionFont::drawWhite(cv::Mat& image, std::string_view utf8, double x, double baseline) const {
  constexpr int kChannels = 3;
  // The pixmap below borrows the Mat's buffer with a stride of cols * 3, which holds only for a
  // continuous 8-bit 3-channel image.
  CV_Assert(image.type() == CV_8UC3 && image.isContinuous());  // our own callers make the bar
  const std::string text(utf8);
  fz_context* ctx = context_.get();
  fz_pixmap* pixmap = nullptr;
  fz_device* device = nullptr;
  fz_text* shown = nullptr;
  bool failed = false;
  fz_var(pixmap);
  fz_var(device);
  fz_var(shown);
  fz_try(ctx) {
    // White on black looks the same whether the pixels are read as RGB or BGR.
    pixmap = fz_new_pixmap_with_data(ctx, fz_device_rgb(ctx), image.cols, image.rows, nullptr, 0,
                                     image.cols * kChannels, image.data);
    device = fz_new_draw_device(ctx, fz_identity, pixmap);
    shown = fz_new_text(ctx);
    // The negative y scale flips the font's upward y axis onto the image's downward rows, with the
    // glyph origin at (x, baseline).
    const fz_matrix placement = fz_make_matrix(static_cast<float>(size_), 0, 0, -static_cast<float>(size_),
                                               static_cast<float>(x), static_cast<float>(baseline));
    fz_show_string(ctx, shown, font_, placement, text.c_str(), 0, 0, FZ_BIDI_LTR, FZ_LANG_UNSET);
    const float white[kChannels] = {1, 1, 1};
    fz_fill_text(ctx, device, shown, fz_identity, fz_device_rgb(ctx), white, 1, fz_default_color_params);
    fz_close_device(ctx, device);
  }
  // This runs on success and on failure alike, so the text, device and pixmap are released before
  // the throw below.
  fz_always(ctx) {
    fz_drop_text(ctx, shown);
    fz_drop_device(ctx, device);
    fz_drop_pixmap(ctx, pixmap);
  }
  fz_catch(ctx) { failed = true; }
  if (failed) throw util::Error(util::ErrorKind::Internal, std::string("Could not draw the caption (") + fz_caught_message(ctx) + ")");
}

}  // namespace quillmark::pdfedit
